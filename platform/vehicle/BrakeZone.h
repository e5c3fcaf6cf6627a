// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include "platform/engine.h"

namespace dm {

// A slow-down area for AI drivers: inside its box they keep under targetSpeed.
class BrakeZone final : public Component {
 public:
  Vec3 size{10, 5, 10};
  float targetSpeed = 60;  // km/h
  bool Contains(Vec3 p) const;
};

}  // namespace dm
