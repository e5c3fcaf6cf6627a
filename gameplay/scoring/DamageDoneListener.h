// The health the player's car took from other cars: every accepted hit whose attacker is the
// player's car (hits by bots, barrels and hazards do not count).
#pragma once

#include "gameplay/scoring/FloatListener.h"

class DamageDoneListener : public FloatListener {
 public:
  float totalDamage = 0;

  using FloatListener::AddValue;
  // Handler of every accepted hit: the loss, the car hit, its attacker (or none).
  void AddValue(float val, dm::VehicleController* who, dm::VehicleController* by);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  float& Total() override { return totalDamage; }

 private:
  dm::EventToken token_ = 0;
};
