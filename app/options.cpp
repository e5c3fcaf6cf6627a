#include "app/options.h"

#include <cmath>
#include <cstdlib>

namespace {
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}
}  // namespace

bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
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
      out.help = true;
    } else if (a == "--headless") {
      out.headless = true;
    } else if (a == "--seconds") {
      double d;
      if (!value(v)) return false;
      if (!ParseNumber(v, d) || d < 0) {
        error = "--seconds needs a number of seconds >= 0, not '" + v + "'";
        return false;
      }
      out.seconds = d;
    } else if (a == "--seed") {
      double d;
      if (!value(v)) return false;
      if (!ParseNumber(v, d) || d < 0 || d != std::floor(d) || d > 1.8e19) {
        error = "--seed needs a whole number >= 0, not '" + v + "'";
        return false;
      }
      out.seed = static_cast<uint64_t>(d);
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
    } else if (a == "--mode") {
      if (!value(out.session.mode)) return false;
      if (out.session.mode != "race" && out.session.mode != "derby" &&
          out.session.mode != "freeride") {
        error = "--mode needs race, derby or freeride, not '" + out.session.mode + "'";
        return false;
      }
    } else if (a == "--stage" || a == "--race") {
      double d;
      if (!value(v)) return false;
      if (!ParseNumber(v, d) || d < 0 || d != std::floor(d) || d > 1000) {
        error = a + " needs a whole number from 0, not '" + v + "'";
        return false;
      }
      (a == "--stage" ? out.session.stage : out.session.race) = static_cast<int>(d);
      out.stageOrRaceGiven = true;
    } else if (a == "--autopilot") {
      out.session.autopilot = true;
    } else if (a == "--set") {
      if (!value(v)) return false;
      if (v.find('=') == std::string::npos || v[0] == '=') {
        error = "--set needs KEY=VALUE, not '" + v + "'";
        return false;
      }
      out.settings.push_back(v);
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  if ((out.session.autopilot || out.stageOrRaceGiven) && out.session.mode.empty()) {
    error = "--stage, --race and --autopilot belong to a scripted match: give --mode too";
    return false;
  }
  if (!CheckDisplayOptions(out.display, out.headless, error)) return false;
  return true;
}
