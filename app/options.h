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
  double seconds = -1;  // < 0: until the game quits
  uint64_t seed = 1;
  std::string dataDir;
  std::string profile = "default";
  std::string contentDir;
  std::vector<std::string> settings;  // key=value
  SessionOptions session;             // the scripted match, when a mode is given
  DisplayOptions display;             // window, offscreen picture and shot
  bool stageOrRaceGiven = false;
};

// False with a one-line message on bad input.
bool ParseAppOptions(int argc, char** argv, AppOptions& out, std::string& error);

// Sets up the engine and its services from the options and runs the game; the exit status.
int RunGame(const AppOptions& opt);
