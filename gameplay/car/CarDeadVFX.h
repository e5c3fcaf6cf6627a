// A car's smoke, fire and explosion: effect objects switched on and off, and the explosion's
// sound. On a child of the car. Under water nothing may be switched on.
#pragma once

#include <string>

#include "platform/engine.h"

class CarDeadVFX : public dm::Component {
 public:
  dm::Ref<dm::GameObject> FireFX;
  dm::Ref<dm::GameObject> SmokeFX;
  dm::Ref<dm::GameObject> ExplosionFX;
  dm::Ref<dm::GameObject> GlassShatterFX;
  std::string explosionSound = "car_explosion";
  bool carInWater = false;

  // Nothing when it already stands so; switching on is refused under water and at graphics
  // quality 0.
  void SetVFX(dm::GameObject* vfx, bool state);
  // Fire, smoke and explosion off.
  void Reset();
  // On: smoke off first.
  void Fire(bool state);
  void Smoke(bool state);
  // On: glass shatter and explosion, and the explosion's sound from a new 3D source on the car.
  void Explosion(bool state);
  // In: the flag, and fire, smoke and explosion off. Out: only the flag (the next hit brings
  // them back).
  void CarInWater(bool state);

  void OnCreate() override;
};
