// Distance driven: the player's car's speed (km/h) times the seconds it is on the ground.
#pragma once

#include "gameplay/scoring/FloatListener.h"

class DistanceListener : public FloatListener {
 public:
  float totalDistance = 0;

  void OnUpdate() override {
    dm::VehicleController* car = PlayerCar();
    if (car && !car->airtimeNow) AddValue(car->speed * dm::Time::deltaTime());
  }

 protected:
  float& Total() override { return totalDistance; }
};
