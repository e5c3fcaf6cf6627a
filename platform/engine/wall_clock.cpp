// The wall clock (UTC), injectable for quests and timers, and its text form.
#include <chrono>
#include <ctime>
#include <functional>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>

#include "platform/engine.h"

namespace dm {

namespace {
std::function<WallClock::TimePoint()> g_wallSource;
std::optional<WallClock::TimePoint> g_wallFixed;
// A clock a test or a run put in place goes with its engine: the next one reads the system's.
const EngineReset kWallClockReset([] {
  g_wallSource = nullptr;
  g_wallFixed.reset();
});
}  // namespace

namespace WallClock {
TimePoint UtcNow() {
  if (g_wallFixed) return *g_wallFixed;
  if (g_wallSource) return g_wallSource();
  return std::chrono::system_clock::now();
}
void Set(std::function<TimePoint()> s) {
  g_wallFixed.reset();
  g_wallSource = std::move(s);
}
void SetFixed(TimePoint t) {
  g_wallFixed = t;
}
void Advance(std::chrono::seconds s) {
  if (!g_wallFixed) g_wallFixed = UtcNow();
  *g_wallFixed += s;
}
std::string Format(TimePoint t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}
std::optional<TimePoint> Parse(std::string_view text) {
  std::tm tm{};
  std::string s(text);
  std::istringstream in(s);
  in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
  if (in.fail()) return std::nullopt;
  in >> std::ws;
  if (!in.eof()) return std::nullopt;
  std::tm asWritten = tm;
  std::time_t tt = timegm(&tm);
  if (tt == static_cast<std::time_t>(-1)) return std::nullopt;
  // timegm rolls a day that does not exist ("02-31") over into the next month.
  if (tm.tm_mday != asWritten.tm_mday || tm.tm_mon != asWritten.tm_mon ||
      tm.tm_year != asWritten.tm_year)
    return std::nullopt;
  return std::chrono::system_clock::from_time_t(tt);
}
}  // namespace WallClock

}  // namespace dm
