// The match screens: HUD, start panel, pause popup with photo mode, results, the respawn splash
// and the notices, under one UI root "MatchUI"; and the "BotCanvas" plate over every car.
#pragma once

namespace dm {
class Engine;
class GameObject;
}  // namespace dm

// Builds the match screens into the scene being built (a map scene calls it inside its build)
// and returns the root object "MatchUI".
dm::GameObject* BuildMatchScreens();
// Registers the row templates, "BotCanvas" and the marks "UI/RaceIndicator",
// "UI/FreemodeIndicator" and "UI/DerbyIndicator".
void RegisterHudContent(dm::Engine& engine);
