// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include "platform/engine.h"
#include "platform/physics.h"

namespace dm {

struct WheelHit {
  Vec3 point, normal;
  Vec3 forwardDir, sidewaysDir;
  float force = 0;  // suspension force, N
  float forwardSlip = 0, sidewaysSlip = 0;
  // The hit is kept between steps (and through a pause): a weak handle, empty once it is gone.
  Ref<Collider> collider;
};

}  // namespace dm
