// The component of a derby map's settings template: the arena's spawn points. Point 0 is the
// player's, points 1 up to the bot count the bots' (online the room's players take points 0 to 7
// by join order). Each point's parent is the spot the car placed on it faces.
#pragma once

#include <vector>

#include "platform/engine.h"

class DerbySettings : public dm::Component {
 public:
  std::vector<dm::Ref<dm::GameObject>> spawnPoints;

  // Point i, or null when the arena has no such point.
  dm::Transform* SpawnPoint(int i) const {
    if (i < 0 || i >= static_cast<int>(spawnPoints.size())) return nullptr;
    dm::GameObject* go = spawnPoints[static_cast<size_t>(i)].get();
    return go ? &go->transform() : nullptr;
  }
};
