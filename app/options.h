// Command line of the game program, and the run itself (app/run.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/session.h"

struct AppOptions {
  bool help = false;
  bool headless = false;
  bool verbose = false;  // the game's log stays on
  double seconds = -1;   // < 0: until the game quits
  uint64_t seed = 1;
  std::string dataDir;
  std::string profile = "default";
  std::string contentDir;
  std::vector<std::string> settings;  // key=value
  SessionOptions session;             // the scripted match, when a mode is given
  DisplayOptions display;             // window, offscreen picture and shot
  bool stageOrRaceGiven = false;
  bool playersGiven = false;
};

// The longest run --seconds accepts, in seconds of game time (about 116 days). The run counts
// down frame by frame; from about 1e14 s on a frame no longer shortens what is left, and the
// run would never end.
inline constexpr double kMaxSeconds = 1e7;

// A plain decimal number of seconds ("10", "0.5", "2e3"); no hex, inf, nan or sign.
bool ParseSeconds(const std::string& s, double& out);

// False with a one-line message on bad input.
bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error);

// Sets up the engine and its services from the options and runs the game; the exit status.
int RunGame(const AppOptions& opt);
