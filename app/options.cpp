/*
 * Reads the command line in one left-to-right pass into AppOptions and stops at the first bad
 * argument with a message in error. Each argument is offered to ParseDisplayOption first, and the
 * chain of names here sees only what that call declines with a negative result. Rules that tie
 * options together wait until the loop is over, so the order on the command line does not matter
 * to them. After a false return, out may already hold the values parsed before the failure.
 */
#include "app/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/save.h"

namespace {
// Digits only: no sign, no spaces, no hex or exponent forms ("0x1" and "1e3" are not numbers
// of races). False past max.
bool ParseWhole(const std::string& s, uint64_t max, uint64_t& out) {
  // The largest 64-bit number has 20 digits, so longer text is refused even when it is only
  // leading zeros.
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // strtoull reports overflow through errno and does not clear it on success, so a stale ERANGE
  // would refuse a good number. 99999999999999999999 has 20 digits, passes the length test and is
  // caught this way.
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0' || v > max) return false;
  out = v;
  return true;
}

}  // namespace

bool ParseSeconds(const std::string& s, double& out) {
  // strtod would also accept hex, inf and nan; this character set keeps them out.
  if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  // Signs are left for exponents only: "2e-3" passes, "-2" stops here, and "1-2" fails below
  // because strtod stops at the minus.
  if (!(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.')) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // "." converts nothing and leaves end at the start; "1e999" overflows to infinity. Both are
  // refused, though out has been written by then.
  return end && *end == '\0' && std::isfinite(out);
}

bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like, even one starting with dashes, and moves i
    // past it so that the loop does not read it as an option.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    // The picture's options: --offscreen, --shot, --shot-at, --size.
    if (int taken = ParseDisplayOption(argc, argv, i, out.display, error); taken >= 0) {
      if (taken == 0) return false;
      continue;
    }
    if (a == "--help" || a == "-h") {
      // Parsing goes on after --help, so a later bad argument still fails the whole call.
      out.help = true;
    } else if (a == "--headless") {
      out.headless = true;
    } else if (a == "--verbose") {
      out.verbose = true;
    } else if (a == "--seconds") {
      double d;
      if (!value(v)) return false;
      if (!ParseSeconds(v, d) || d < 0 || d > kMaxSeconds) {
        error = "--seconds needs a number of seconds from 0 to " +
                std::to_string(static_cast<long long>(kMaxSeconds)) + ", not '" + v + "'";
        return false;
      }
      out.seconds = d;
    } else if (a == "--seed") {
      uint64_t n;
      if (!value(v)) return false;
      if (!ParseWhole(v, std::numeric_limits<uint64_t>::max(), n)) {
        error = "--seed needs a whole number from 0 to 18446744073709551615, not '" + v + "'";
        return false;
      }
      out.seed = n;
    } else if (a == "--data-dir") {
      if (!value(out.dataDir)) return false;
      if (out.dataDir.empty()) {
        error = "--data-dir needs a folder";
        return false;
      }
    } else if (a == "--profile") {
      if (!value(out.profile)) return false;
    } else if (a == "--content-dir") {
      if (!value(out.contentDir)) return false;
      // RunGame reads an empty contentDir as "not given" and would fall back to the folder beside
      // the program.
      if (out.contentDir.empty()) {
        error = "--content-dir needs a folder";
        return false;
      }
    } else if (a == "--mode") {
      if (!value(out.session.mode)) return false;
      if (out.session.mode != "race" && out.session.mode != "derby" &&
          out.session.mode != "freeride") {
        error = "--mode needs race, derby or freeride, not '" + out.session.mode + "'";
        return false;
      }
    } else if (a == "--stage" || a == "--race") {
      uint64_t n;
      if (!value(v)) return false;
      // 1000 only bounds the number; RunMatchSession checks it against the catalogue.
      if (!ParseWhole(v, 1000, n)) {
        error = a + " needs a whole decimal number from 0 to 1000, not '" + v + "'";
        return false;
      }
      (a == "--stage" ? out.session.stage : out.session.race) = static_cast<int>(n);
      out.stageOrRaceGiven = true;
    } else if (a == "--autopilot") {
      out.session.autopilot = true;
    } else if (a == "--online") {
      out.session.online = true;
    } else if (a == "--players") {
      uint64_t n;
      if (!value(v)) return false;
      // n is unset when ParseWhole fails, and the order of the || keeps it from being read then.
      if (!ParseWhole(v, 8, n) || n < 2) {
        error = "--players needs a whole number from 2 to 8, not '" + v + "'";
        return false;
      }
      out.session.players = static_cast<int>(n);
      out.playersGiven = true;
    } else if (a == "--set") {
      if (!value(v)) return false;
      // The first '=' ends the key, so "a=b=c" has key "a" and the rest is its value.
      auto eq = v.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--set needs KEY=VALUE, not '" + v + "'";
        return false;
      }
      // A key that cannot seal anything would make every save fail: refused before the run
      // writes anything. The value is a secret and is never echoed.
      if (v.substr(0, eq) == "save.key" && !dm::SaveKit::IsKeyText(v.substr(eq + 1))) {
        error = "--set save.key needs 64 hex digits (a 32-byte key)";
        return false;
      }
      out.settings.push_back(v);
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  if ((out.session.online || out.playersGiven) && out.session.mode.empty()) {
    error = "--online and --players belong to a scripted match: give --mode too";
    return false;
  }
  if (out.playersGiven && !out.session.online) {
    error = "--players is the size of an online room: give --online too";
    return false;
  }
  if ((out.session.autopilot || out.stageOrRaceGiven) && out.session.mode.empty()) {
    error = "--stage, --race and --autopilot belong to a scripted match: give --mode too";
    return false;
  }
  if (!CheckDisplayOptions(out.display, out.headless, error)) return false;
  // RunMatchSession receives only the SessionOptions, so the time limit is copied there for it to
  // end the match itself.
  out.session.seconds = out.seconds;
  return true;
}
