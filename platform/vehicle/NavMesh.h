// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"
#include "platform/vehicle/NavMeshSettings.h"

namespace dm {

// A navigation mesh baked from a map's static box and mesh colliders (Recast), searched with
// Detour.
class NavMesh {
 public:
  // False (and one error line) when nothing walkable came out.
  bool Build(const NavMeshSettings& s, const std::vector<Collider*>& colliders);
  // From every static collider of the scene; null when nothing walkable came out.
  static std::shared_ptr<NavMesh> BuildFromScene(const NavMeshSettings& s = {});
  bool valid() const { return impl_ != nullptr; }
  // The nearest point of the mesh within `extents` of p.
  std::optional<Vec3> ClosestPoint(Vec3 p, Vec3 extents = {4, 4, 4}) const;
  // Corners of the way from one point to another (ending as near the goal as the mesh allows);
  // empty when either end is off the mesh.
  std::vector<Vec3> FindPath(Vec3 from, Vec3 to) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace dm
