// The log: the game's lines, which can be switched off, and the alerts, which cannot.
#include <cstdio>
#include <functional>
#include <string_view>

#include "platform/engine.h"

namespace dm {

namespace {
bool g_logEnabled = true;
// While this is empty, lines go to stderr.
std::function<void(Log::Level, std::string_view)> g_logSink;

// A sink replaces stderr and gets the bare message with its level; the prefix is added only for
// stderr. Alerts share the error prefix there.
void Emit(Log::Level l, std::string_view msg) {
  if (g_logSink) {
    g_logSink(l, msg);
    return;
  }
  const char* prefix = l == Log::Level::Info      ? ""
                       : l == Log::Level::Warning ? "warning: "
                                                  : "error: ";
  // The length is passed along because a string_view need not end in a zero byte.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(msg.size()), msg.data());
}
}  // namespace

namespace Log {
void SetEnabled(bool e) {
  g_logEnabled = e;
}
bool Enabled() {
  return g_logEnabled;
}
void Info(std::string_view m) {
  if (g_logEnabled) Emit(Level::Info, m);
}
void Warning(std::string_view m) {
  if (g_logEnabled) Emit(Level::Warning, m);
}
void Error(std::string_view m) {
  if (g_logEnabled) Emit(Level::Error, m);
}
// Skips the g_logEnabled test that the other levels make.
void Alert(std::string_view m) {
  Emit(Level::Alert, m);
}
// An empty function brings stderr back.
void SetSink(std::function<void(Level, std::string_view)> s) {
  g_logSink = std::move(s);
}
}  // namespace Log

}  // namespace dm
