// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <vector>

#include "platform/engine.h"

namespace dm {

// An ordered list of waypoints (each at its object's position): the direct children of its
// object, or objects set in code.
class WaypointsContainer final : public Component {
 public:
  // Held weakly: a waypoint whose object is gone reads as empty and the AI steps over it.
  std::vector<Ref<GameObject>> waypoints;
  // Waypoints from the object's direct children (in order).
  void CollectChildren();
  void OnCreate() override;
};

}  // namespace dm
