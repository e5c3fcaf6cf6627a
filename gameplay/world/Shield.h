// The shield power-up on a car: for `timer` seconds its collisions do it no damage (hazards that
// hurt the health directly still do). The shield visual goes with it.
#pragma once

#include "platform/engine.h"
#include "platform/vehicle.h"

class Shield : public dm::Component {
 public:
  dm::Ref<dm::GameObject> shieldGO;
  float timer = 10;  // seconds left
  bool _wasImmune = false;
  // The car's collision-damage switch as it was before any shield: a shield taken while another
  // still runs inherits the first one's, so the last to end puts back what the car had.
  bool _wasDamageable = true;
  dm::Ref<dm::VehicleController> myController;

  void OnStart() override;
  void OnUpdate() override;

 private:
  // Another shield of the car that has started and not yet ended.
  Shield* OtherRunning() const;
  bool running_ = false;
};
