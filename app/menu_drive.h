// The scripted session's way through the menu: it taps the pages' buttons and tiles by their
// widget paths, as a player would, from the main page to the chosen map (and through the garage
// when the garage asks to confirm the car), and tells what the menu refuses.
#pragma once

#include <functional>
#include <string>

#include "state/SessionData.h"

namespace dm {
class Engine;
}
class ModeData;

enum class MenuResult { Reached, Refused, TimeUp };

struct MenuDriveHooks {
  std::function<void(const std::string&)> say;
  // Steps the game until the condition holds; false when it did not (time up, a quit).
  std::function<bool(const std::function<bool()>&)> stepUntil;
  std::function<bool()> timeUp;
};

// From the menu's main page to the load of `scene` for (mode, stage, race) of the catalogue.
MenuResult DriveMenuToMatch(dm::Engine& engine, const MenuDriveHooks& hooks,
                            SessionData::SingleMode mode, int stage, int race, ModeData& entry,
                            const std::string& scene);
