// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include "platform/engine.h"
#include "platform/vehicle/DamageReceiver.h"

namespace dm {

class VehicleController;

class VehicleLight final : public DamageReceiver {
 public:
  enum class LightType {
    HeadLight,
    HighBeamHeadLight,
    BrakeLight,
    TailLight,
    ReverseLight,
    IndicatorLeft,
    IndicatorRight
  };
  LightType lightType = LightType::HeadLight;
  float strength = 100, breakPoint = 35;
  bool broken = false;
  float intensity = 0;  // 0 off .. 1 on, what the renderer draws

  void OnCollision(float impulse) override;
  void OnRepair() override;
  bool NeedsRepair() const override { return broken || strength < 100; }
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Ref<VehicleController> car_;
};

}  // namespace dm
