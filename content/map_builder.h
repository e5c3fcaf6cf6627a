// Builds a map's scene and settings templates from its map file, and registers every map file
// of the content root ("Maps/<scene>.json") with the engine.
#pragma once

#include "content/map_file.h"

namespace dm {
class Engine;
class GameObject;
}  // namespace dm

namespace content {

// The first scene view id of a map's arena machines (one each, in the map's order). Other scene
// views of a map (the chat, pickups, barrels) keep below it.
inline constexpr int kArenaMachineViewIds = 1000;

// The settings object "<map>Settings" (a race's: RaceSettings, the checkpoint container with its
// gates, start slots and respawn points, the start/finish arch, the bots' waypoints and the brake
// zones).
dm::GameObject* BuildMapSettings(const MapFile& map);
// The map's world: ground, walls, its objects and the cameras with the fly-over waypoints.
void BuildMapWorld(const MapFile& map);
// The map scene: its world, the bootstrap, the match screens and the loading overlay.
void BuildMapScene(const MapFile& map);

// Registers the scene and settings templates of every map file; a bad file is told in one line
// naming file and field, and registers nothing.
void RegisterMaps(dm::Engine& engine);

}  // namespace content
