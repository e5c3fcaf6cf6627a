// The game state's scenes and templates: the start-up scene "Start", the menu scene and the
// loading overlay ("UI/LoadingScreen").
#pragma once

namespace dm {
class Engine;
class GameObject;
}  // namespace dm

void RegisterStateContent(dm::Engine& engine);
// A scene's loading overlay (a LoadingScreen with its "Overlay" child).
dm::GameObject* BuildLoadingScreen();
// What the menu scene needs of the game state: loading screen, music, settings panel and the
// record notice. A fuller menu scene calls it inside its own build.
void BuildMenuStateObjects();
