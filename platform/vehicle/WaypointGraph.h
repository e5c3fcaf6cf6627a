// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <vector>

#include "platform/math.h"

namespace dm {

// A graph of points the AI can path over where the map has no navigation mesh.
struct WaypointGraph {
  std::vector<Vec3> nodes;
  std::vector<std::vector<int>> edges;
  int AddNode(Vec3 p);
  void Connect(int a, int b);
  int Nearest(Vec3 p) const;
  // Node positions from the node nearest `from` to the one nearest `to`; empty when unconnected.
  std::vector<Vec3> Path(Vec3 from, Vec3 to) const;
};

}  // namespace dm
