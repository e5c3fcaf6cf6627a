// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/vehicle/NavMesh.h"
#include "platform/vehicle/WaypointGraph.h"

namespace dm {

// The AI's navigation agent. On a navigation mesh or a waypoint graph it plans over it; with
// neither it heads straight for its destination.
class NavigationAgent {
 public:
  std::shared_ptr<NavMesh> navMesh;
  std::shared_ptr<WaypointGraph> graph;
  Vec3 nextPosition, destination;
  bool isOnNavMesh() const;
  void Warp(Vec3 p);
  void SetDestination(Vec3 d);
  // The point to steer at from `from`.
  Vec3 SteeringTarget(Vec3 from);
  void ResetPath();

 private:
  std::vector<Vec3> path_;
  size_t pathIndex_ = 0;
  float repathTimer_ = 0;
};

}  // namespace dm
