// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <vector>

#include "platform/engine.h"

namespace dm {

// An ordered list of waypoints: the direct children of its object, or positions set in code.
class WaypointsContainer final : public Component {
 public:
  std::vector<Transform*> waypoints;
  // Waypoints from the object's direct children (in order).
  void CollectChildren();
  void OnCreate() override;
};

}  // namespace dm
