// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include "platform/engine.h"

namespace dm {

class VehicleController;

// The exhaust's nitro flame: on while the car burns nitro.
class VehicleExhaust final : public Component {
 public:
  bool flameOn = false;
  float flameIntensity = 0;  // eased, for the renderer
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Ref<VehicleController> car_;
};

}  // namespace dm
