// Points where the game state reaches screens and match pieces that live in other folders
// (popups, the match bootstrap, the result screen, the networking service's template pool).
// Each is empty until its owner sets it; an empty hook means "that piece is not there" (no
// popup hub in the scene, no match running), which the callers already handle.
#pragma once

#include <functional>
#include <string>

#include "platform/engine.h"

struct GameHooks {
  // The popup hub: failure popup with a localised text key, the no-internet popup. Return
  // false when no popup hub exists in the scene.
  static std::function<bool(const std::string& textKey)> openFailurePopup;
  static std::function<bool()> openNoInternetPopup;
  // The popup hub's connecting popup shown (true) or hidden; false when no popup hub exists.
  static std::function<bool(bool show)> showConnectingPopup;
  // True while the match bootstrap (GameModManager) exists.
  static std::function<bool()> isMatchRunning;
  // The result screen after the doubled reward: hide its button, show 2 x total in cash.
  static std::function<void(int total)> showDoubledReward;
  // Registers a template in the networking service's pool under a name.
  static std::function<void(const std::string& name, const dm::TemplateRef&)>
      registerNetworkTemplate;

  // Empties every hook (as a new engine does).
  static void Clear();
};
