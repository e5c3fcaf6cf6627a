// Scene changes: by name, or to the menu. Each goes through the current scene's loading screen.
#pragma once

#include <string>

class SceneLoader {
 public:
  // Changes to the named scene (empty: reloads the active scene). False when the change was
  // not started (a load is already running, no loading screen, an unknown scene); then
  // nothing else changes either.
  static bool LoadLevelByName(const std::string& sceneName = "");
  // Changes to the menu scene of the scene catalogue, with the menu's 0.01 s physics step.
  static bool LoadMenu();
  // The screen is kept awake while the game runs.
  static bool ScreenNeverSleeps();
};
