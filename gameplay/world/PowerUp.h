// Pickups: the first car to drive through one gets its effect, and the pickup's visual hides for
// the rest of the match (online the master client removes the pickup for everyone). The kinds
// differ only in what DoAction does to the taking car.
#pragma once

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

class PowerUp : public dm::Component {
 public:
  bool isPicked = false;
  dm::Ref<dm::GameObject> myGO;  // the visual that hides when taken

  virtual void DoAction(dm::VehicleController* /*who*/) {}
  // Shows the visual again; the pickup stays taken.
  void ResetMe();

  void OnCreate() override;
  void OnTriggerEnter(dm::Collider* other) override;
};

// A kick along `axis` of `force` metres per second, whatever the car weighs; an axis of (almost)
// no length gives none.
void KickCar(dm::VehicleController* car, dm::Vec3 axis, float force);

// The car's hits count double for a long while.
class PowerUpDamage : public PowerUp {
 public:
  static constexpr float kSeconds = 333;
  void DoAction(dm::VehicleController* who) override;
};

// Full health and every part mended.
class PowerUpHeal : public PowerUp {
 public:
  void DoAction(dm::VehicleController* who) override;
};

// Throws the car along the pickup's own up axis.
class PowerUpJump : public PowerUp {
 public:
  float force = 10;  // m/s
  void DoAction(dm::VehicleController* who) override;
};

// A full nitro tank.
class PowerUpNitro : public PowerUp {
 public:
  void DoAction(dm::VehicleController* who) override;
};

// A shield for 10 s, with its visual around the car.
class PowerUpShield : public PowerUp {
 public:
  dm::TemplateRef shieldPrefab;
  void DoAction(dm::VehicleController* who) override;
};

// Shoots the car along its own forward axis.
class PowerUpSpeed : public PowerUp {
 public:
  float force = 10;  // m/s
  void DoAction(dm::VehicleController* who) override;
};
