// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/vehicle/DamageReceiver.h"

namespace dm {

class VehicleController;
class VehicleLight;

// How a light's lamp glows: the game's records (one per lamp material) behind the light. The
// light calls Emission every frame while it uses emission textures, BrakeLights when it breaks
// and RepairLights when it is repaired.
class LightEmission {
 public:
  virtual ~LightEmission() = default;
  virtual void Emission(const VehicleLight& light) = 0;
  virtual void BrakeLights() = 0;
  virtual void RepairLights() = 0;
};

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
  float strength = 100, orgStrength = 100, breakPoint = 35;
  bool broken = false;
  float intensity = 0;  // 0 off .. 1 on, what the renderer draws
  Color color = Color::White();
  // The lamps' glow records, driven while useEmissionTexture.
  bool useEmissionTexture = false;
  std::vector<std::shared_ptr<LightEmission>> emission;

  // 10 of strength per unit of impulse, never below 0; at breakPoint the light breaks and its
  // lamps show broken.
  void OnCollision(float impulse) override;
  void OnRepair() override;
  bool NeedsRepair() const override { return broken || strength < orgStrength; }
  // The light's initialisation: finds its car (again, after the game changed its lamps).
  void Initialize();
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Ref<VehicleController> car_;
};

}  // namespace dm
