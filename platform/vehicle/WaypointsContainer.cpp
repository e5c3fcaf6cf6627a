// Ordered waypoint lists for AI drivers.
#include "platform/vehicle/WaypointsContainer.h"

namespace dm {

void WaypointsContainer::CollectChildren() {
  waypoints.clear();
  for (Transform* t : transform()->children()) waypoints.push_back(t->gameObject());
}

void WaypointsContainer::OnCreate() {
  if (waypoints.empty()) CollectChildren();
}

}  // namespace dm
