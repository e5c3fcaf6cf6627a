// A volume under the map: a car that falls through the world is put back. The player's car goes
// to its spawn point; any other car gets the manual reset, retried while it cools down so that
// a bot never falls for ever.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/vehicle.h"

class UnderGroundReset : public dm::Component {
 public:
  void OnTriggerEnter(dm::Collider* other) override;
  void OnFixedStep() override;

 private:
  // Returns false when the reset was refused (cooling down, or held kinematic).
  static bool TryReset(dm::VehicleController* car);
  std::vector<dm::Ref<dm::VehicleController>> waiting_;
};
