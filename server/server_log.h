// The room service's log: one line per event on stderr, with the time. Tests that run a
// service in their own process switch it off or catch it.
#pragma once

#include <functional>
#include <string>

namespace rooms {
namespace ServerLog {
void Line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void SetQuiet(bool quiet);
// Replaces stderr (tests); nullptr restores it.
void SetSink(std::function<void(const std::string&)> sink);
}  // namespace ServerLog
}  // namespace rooms
