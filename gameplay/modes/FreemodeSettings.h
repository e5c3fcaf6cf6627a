// The component of a free-ride map's settings template: its zones (every object under a zone is
// a spawn spot in it), the zones' pictures, the fallback and online spawn points, and the parent
// of the map's coins (one group per zone, the coins in their fixed order).
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class FreemodeSettings : public dm::Component {
 public:
  std::vector<dm::Ref<dm::GameObject>> bioms;
  std::vector<std::string> biomSprites;
  std::vector<dm::Ref<dm::GameObject>> spawnPoints;
  std::vector<dm::Ref<dm::GameObject>> spawnPointsOnline;
  dm::Ref<dm::GameObject> coinsContainer;
};
