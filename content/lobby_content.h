// The menu's online page: the connection's waiting indicator, the lobby with its room list,
// the friends list and the room wizard's steps, all driven by an OnlineManager. The menu scene
// builds it under its UI root and hands in what the menu owns.
#pragma once

#include <functional>
#include <string>

#include "platform/engine.h"

class OnlineManager;

struct LobbyScreenLinks {
  // The menu's mode popup (the online entry is on it) and the popup layer behind it.
  dm::GameObject* modesPopup = nullptr;
  dm::GameObject* commonPopup = nullptr;
  // The garage screen opened with its drive button bound to the given action, and the garage's
  // entrance played again (empty: the menu has no garage, and room actions run at once).
  std::function<void(std::function<void()> drive)> openGarageToDrive;
  std::function<void()> replayGarageEntrance;
};

// Builds the online page under `uiRoot` (a UI root or an object under one) and returns its
// controller. Paths: "Online/Lobby/...", "Online/Friends/...", "Online/ChooseMode/..." and so
// on (see the builder).
OnlineManager* BuildLobbyScreens(dm::GameObject* uiRoot, const LobbyScreenLinks& links);
