// The AI's navigation agent over a navigation mesh or a waypoint graph.
#include "platform/vehicle/NavigationAgent.h"

namespace dm {

void NavigationAgent::Warp(Vec3 p) {
  nextPosition = p;
  ResetPath();
}

void NavigationAgent::ResetPath() {
  path_.clear();
  pathIndex_ = 0;
  repathTimer_ = 0;
}

void NavigationAgent::SetDestination(Vec3 d) {
  if ((d - destination).SqrLength() > 25 || path_.empty()) repathTimer_ = 0;
  destination = d;
}

bool NavigationAgent::isOnNavMesh() const {
  if (navMesh && navMesh->valid()) return navMesh->ClosestPoint(nextPosition).has_value();
  return graph && !graph->nodes.empty();
}

Vec3 NavigationAgent::SteeringTarget(Vec3 from) {
  nextPosition = from;
  bool mesh = navMesh && navMesh->valid();
  if (!mesh && !(graph && !graph->nodes.empty())) return destination;
  repathTimer_ -= Engine::Get().fixedDeltaTime();
  if (repathTimer_ <= 0) {
    path_ = mesh ? navMesh->FindPath(from, destination) : graph->Path(from, destination);
    path_.push_back(destination);
    pathIndex_ = 0;
    repathTimer_ = 1.0f;
  }
  // Skip points reached, and points already passed (the next one is nearer than they are to it).
  while (pathIndex_ + 1 < path_.size() &&
         (Vec3::Distance(from, path_[pathIndex_]) < 8 ||
          Vec3::Distance(from, path_[pathIndex_ + 1]) <
              Vec3::Distance(path_[pathIndex_], path_[pathIndex_ + 1])))
    ++pathIndex_;
  return path_.empty() ? destination : path_[pathIndex_];
}

}  // namespace dm
