#include "platform/analytics.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace dm::Analytics {
namespace {
struct State {
  bool configured = false, activated = false, firstIsUpdate = false;
  std::string appKey;  // held for the service; never logged or written
  std::vector<Reported> reported;
  std::vector<Reported> buffer;
  long long sequence = 0;
};
State& S() {
  static State s;
  return s;
}
// A new engine starts unconfigured, with no events reported or buffered.
const EngineReset kReset([] { S() = State{}; });
}  // namespace

void Configure(const std::string& appKey, bool firstActivationCountsAsUpdate) {
  S().appKey = appKey;
  S().firstIsUpdate = firstActivationCountsAsUpdate;
  S().configured = true;
}
bool IsConfigured() {
  return S().configured;
}
bool FirstActivationCountsAsUpdate() {
  return S().firstIsUpdate;
}

void Activate() {
  if (!S().configured) {
    Log::Warning("analytics activated without being configured");
  }
  S().activated = true;
}
bool IsActivated() {
  return S().activated;
}

void ReportEvent(const std::string& name, const std::string& jsonText) {
  S().reported.push_back({name, jsonText});
  S().buffer.push_back({name, jsonText});
}

std::string EventsFilePath() {
  return Settings::GetString("analytics.file",
                             Application::persistentDataPath() + "/analytics.jsonl");
}

void Flush() {
  auto& s = S();
  if (s.buffer.empty()) return;
  if (!Settings::Get("analytics.file")) Application::EnsureDataFolder();
  std::ofstream out(EventsFilePath(), std::ios::app);
  if (!out) {
    // The events stay buffered for the next flush.
    Log::Warning("analytics events file can't be opened: " + EventsFilePath());
    return;
  }
  long long first = s.sequence;
  for (auto& e : s.buffer) {
    nlohmann::json line;
    line["event"] = e.name;
    auto payload = nlohmann::json::parse(e.json, nullptr, false);
    line["payload"] = payload.is_discarded() ? nlohmann::json(e.json) : payload;
    line["n"] = ++s.sequence;
    // Texts come from anywhere (player names, clipped input): a byte that is not UTF-8 is
    // written as U+FFFD rather than throwing out of the flush half way.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  }
  out.flush();
  if (!out) {
    // A full disk: the events stay buffered (with their numbers) for the next flush.
    s.sequence = first;
    Log::Warning("analytics events file can't be written: " + EventsFilePath());
    return;
  }
  s.buffer.clear();
}

const std::vector<Reported>& ReportedEvents() {
  return S().reported;
}

void Reset() {
  S() = State{};
}

}  // namespace dm::Analytics
