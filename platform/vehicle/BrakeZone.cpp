// Slow-down areas for AI drivers.
#include "platform/vehicle/BrakeZone.h"

#include <cmath>

namespace dm {

bool BrakeZone::Contains(Vec3 p) const {
  const Transform* t = transform();
  Vec3 d = p - t->position();
  Vec3 h = size * 0.5f;
  // Every AI car asks every zone at each step, and nearly all are far away: a point further
  // from the centre than the box's corner (with room for rounding) is outside whatever the
  // zone's turn.
  if (d.SqrLength() > h.SqrLength() * 1.001f + 1e-6f) return false;
  Vec3 local = t->rotation().Inverse() * d;
  return std::fabs(local.x) <= h.x && std::fabs(local.y) <= h.y && std::fabs(local.z) <= h.z;
}

}  // namespace dm
