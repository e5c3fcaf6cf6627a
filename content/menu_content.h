// The menu scene's screens: the main page, the mode, stage and map pages, the shared popups,
// and the places the garage, the profile, daily-reward, quest and offer panels and the online
// panel are built into.
#pragma once

namespace dm {
class Engine;
}  // namespace dm

// Tile templates of the mode pages.
void RegisterMenuContent(dm::Engine& engine);
// Builds the menu's screens into the scene being built (after BuildMenuStateObjects).
void BuildMenuScreen();
