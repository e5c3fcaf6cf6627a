/*
 * Follows every hit reported by the cars' health and adds the loss when the attacker is the
 * player's car.
 */
#include "gameplay/scoring/DamageDoneListener.h"

#include "gameplay/car/CarHealth.h"

void DamageDoneListener::OnEnable() {
  token_ = CarHealth::OnDamageTaken.Add(
      this, [this](float v, dm::VehicleController* who, dm::VehicleController* by) {
        AddValue(v, who, by);
      });
}

void DamageDoneListener::OnDisable() {
  CarHealth::OnDamageTaken.Remove(token_);
}

void DamageDoneListener::AddValue(float val, dm::VehicleController*, dm::VehicleController* by) {
  // The car that was hit plays no part; a hit without an attacker is ignored.
  if (by && by == PlayerCar()) AddValue(val);
}
