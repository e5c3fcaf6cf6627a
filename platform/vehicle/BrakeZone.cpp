// Slow-down areas for AI drivers.
#include "platform/vehicle/BrakeZone.h"

#include <cmath>

namespace dm {

bool BrakeZone::Contains(Vec3 p) const {
  Vec3 local = transform()->rotation().Inverse() * (p - transform()->position());
  Vec3 h = size * 0.5f;
  return std::fabs(local.x) <= h.x && std::fabs(local.y) <= h.y && std::fabs(local.z) <= h.z;
}

}  // namespace dm
