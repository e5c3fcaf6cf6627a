/*
 * Records notifications in a list in memory and delivers none itself. Initialize has to come
 * first, or Schedule warns, returns false and stores nothing.
 */
#include "platform/notifications.h"

#include "platform/engine.h"

namespace dm::Notifications {
namespace {
struct State {
  bool initialized = false;
  std::vector<Scheduled> scheduled;
};
State& S() {
  static State s;
  return s;
}
// A new engine starts with the service not initialised and nothing scheduled.
const EngineReset kReset([] { S() = State{}; });
}  // namespace

void Initialize() {
  S().initialized = true;
}
bool IsInitialized() {
  return S().initialized;
}
bool Schedule(const std::string& title, const std::string& body, double delaySeconds,
              const std::string& smallIcon, const std::string& largeIcon) {
  if (!S().initialized) {
    Log::Warning("notification scheduled before the service was initialised");
    return false;
  }
  // The delay is kept as given, not turned into a due time, and scheduling the same notification
  // twice gives two entries.
  S().scheduled.push_back({title, body, delaySeconds, smallIcon, largeIcon});
  return true;
}
const std::vector<Scheduled>& ScheduledList() {
  return S().scheduled;
}
// Also clears the initialised flag, so Initialize is needed again before scheduling.
void Reset() {
  S() = State{};
}

}  // namespace dm::Notifications
