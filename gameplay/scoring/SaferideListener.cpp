/*
 * Adds frame time to the current run while the car qualifies, and reports through InvokeValueAdded
 * when the best is beaten.
 */
#include "gameplay/scoring/SaferideListener.h"

#include "gameplay/car/CarHealth.h"

void SaferideListener::OnEnable() {
  token_ = CarHealth::OnDamageTaken.Add(
      this, [this](float v, dm::VehicleController* who, dm::VehicleController* by) {
        FailSafeTime(v, who, by);
      });
}

void SaferideListener::OnDisable() {
  CarHealth::OnDamageTaken.Remove(token_);
}

// After a hit at a best of 5 s, the new run stays unreported until it passes 5 s.
void SaferideListener::AddValue(float val) {
  totalSaferide += val;
  if (maxSaferide < totalSaferide) {
    maxSaferide = totalSaferide;
    InvokeValueAdded(maxSaferide);
  }
}

void SaferideListener::FailSafeTime(float, dm::VehicleController* who, dm::VehicleController*) {
  // The null check keeps a hit without a car from matching an absent player car.
  if (who && who == PlayerCar()) totalSaferide = 0;
}

void SaferideListener::OnUpdate() {
  dm::VehicleController* car = PlayerCar();
  if (car && !carHealth) carHealth = car->GetComponent<CarHealth>();
  CarHealth* health = carHealth.get();
  if (car && car->speed > 10 && health && !health->isWrecked) AddValue(dm::Time::deltaTime());
}
