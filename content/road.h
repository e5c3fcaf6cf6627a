// A road's centre line: pieces (straights and bends) laid end to end from the origin heading +z,
// sampled every couple of metres, with the width between its walls. Map files describe roads by
// their pieces; the map builder places gates, slots, waypoints and walls by distance along it.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace content {

struct RoadPiece {
  float straight = 0;  // metres of straight road, or
  float radius = 0;    // a bend of this radius (metres)
  float turn = 0;      // through this many degrees (positive turns right)
  bool IsBend() const { return radius > 0; }
};

class Road {
 public:
  // Samples the pieces every `spacing` metres. A closed road drops its last sample, which is the
  // first one again when the pieces close the loop; `closingGap` gets how far apart they were.
  static Road FromPieces(const std::vector<RoadPiece>& pieces, float spacing, bool closed,
                         float width, float* closingGap = nullptr);

  std::vector<dm::Vec3> line;
  bool closed = true;
  float width = 14;

  float Length() const;
  // Point and driving direction at distance s (wrapping on a closed road, clamped otherwise).
  dm::Vec3 PointAt(float s) const;
  dm::Vec3 TangentAt(float s) const;
  // Facing along the road at s.
  dm::Quat RotationAt(float s) const;
};

}  // namespace content
