// The scripted match session of a headless run: choose a mode, stage and race as the menu
// would, load the map's scene, optionally let the kit's AI drive the player's car, print what
// happens (countdown, laps, places, the finish, the results screen's rows) and end with the
// saved record.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace dm {
class Engine;
}

struct SessionOptions {
  std::string mode;  // "race", "derby" or "freeride"; empty: no scripted session
  int stage = 0;
  int race = 0;
  bool autopilot = false;
  // Online: the match is played in a room of `players` through the room service.
  bool online = false;
  int players = 2;
  // Real seconds the session may take before it gives up (the virtual clock runs them fast).
  double limitSeconds = 1200;
  // Runs before each frame (a window's events); false stops the session as a quit does.
  std::function<bool()> beforeStep;
  // Seconds of game time after which the session ends as asked (--seconds); < 0: no such end.
  double seconds = -1;
};

// Runs the session on an engine that has started up into the menu (or is on its way there);
// prints to `out`. The exit status: 0 once the results screen stood and the record was read
// back, or when the session ran the game time it was given; 1 for a choice the menu would
// refuse or a match that never reached its results.
int RunMatchSession(dm::Engine& engine, const SessionOptions& opt, std::FILE* out);
