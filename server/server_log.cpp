/*
 * Formats each message into a fixed buffer and passes it to the installed sink, or else to stderr
 * with a UTC time stamp. Both settings sit in one state object, built on first use.
 */
#include "server/server_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace rooms {
namespace {
struct LogState {
  bool quiet = false;
  std::function<void(const std::string&)> sink;
};
LogState& S() {
  static LogState s;
  return s;
}
}  // namespace

namespace ServerLog {
void Line(const char* fmt, ...) {
  LogState& s = S();
  // Quiet silences stderr alone; an installed sink still gets every line.
  if (s.quiet && !s.sink) return;
  char msg[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);
  if (s.sink) {
    s.sink(msg);
    return;
  }
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::fprintf(stderr, "%s dentmoor-rooms: %s\n", stamp, msg);
}
void SetQuiet(bool quiet) {
  S().quiet = quiet;
}
void SetSink(std::function<void(const std::string&)> sink) {
  S().sink = std::move(sink);
}
}  // namespace ServerLog
}  // namespace rooms
