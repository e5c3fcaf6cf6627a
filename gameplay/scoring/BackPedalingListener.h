// Distance driven backwards: the player's car's speed (km/h) times the seconds in reverse, over 10.
#pragma once

#include "gameplay/scoring/FloatListener.h"

class BackPedalingListener : public FloatListener {
 public:
  float totalDistance = 0;

  void OnUpdate() override {
    dm::VehicleController* car = PlayerCar();
    if (car && car->direction == -1) AddValue(car->speed * dm::Time::deltaTime() / 10);
  }

 protected:
  float& Total() override { return totalDistance; }
};
