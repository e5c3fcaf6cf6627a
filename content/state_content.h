// The game state's scenes and templates: the start-up scene "Start", the menu scene, the
// loading overlay ("UI/LoadingScreen"), and empty stand-ins for what no other area registered.
#pragma once

namespace dm {
class Engine;
class GameObject;
}  // namespace dm

void RegisterStateContent(dm::Engine& engine);
// Empty stand-ins for every map scene and template the catalogues name that no area has
// registered. Runs after every other area's registration, so it never shadows a real one.
void RegisterMissingContentShells(dm::Engine& engine);
// A scene's loading overlay (a LoadingScreen with its "Overlay" child).
dm::GameObject* BuildLoadingScreen();
// What the menu scene needs of the game state: loading screen, music, settings panel and the
// record notice. A fuller menu scene calls it inside its own build.
void BuildMenuStateObjects();
