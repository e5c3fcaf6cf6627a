// The scripted sessions' lines: each one stamped with the game's real-time clock and flushed at
// once, so a reader (a test, a terminal) sees it as it happens.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "platform/engine.h"

class SessionPrinter {
 public:
  SessionPrinter(dm::Engine& e, std::FILE* out) : engine_(e), out_(out) {}
  void operator()(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    std::fprintf(out_, "[%8.2f] ", engine_.unscaledTime());
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(out_, fmt, ap);
    va_end(ap);
    std::fputc('\n', out_);
    std::fflush(out_);
  }

 private:
  dm::Engine& engine_;
  std::FILE* out_;
};
