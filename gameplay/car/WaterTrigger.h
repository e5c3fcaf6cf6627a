// Deep water: the player's car that goes in is held, the view stays where it went under and the
// HUD goes; a second later the car is put back on land with the respawn splash. Bots are left to
// the water.
#pragma once

#include "gameplay/world/BodiesInside.h"
#include "platform/engine.h"
#include "platform/vehicle.h"

class WaterTrigger : public dm::Component {
 public:
  // A drowning is in progress: further entries wait for it.
  bool isDrowning = false;

  void OnTriggerEnter(dm::Collider* other) override;
  void OnTriggerExit(dm::Collider* other) override;

 private:
  dm::Routine Respawn(dm::Ref<dm::VehicleController> car);
  BodiesInside bodies_;
};
