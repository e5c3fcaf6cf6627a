// Seconds with the player's car in the air.
#pragma once

#include "gameplay/scoring/FloatListener.h"

class AirListener : public FloatListener {
 public:
  float totalAir = 0;

  void OnUpdate() override {
    dm::VehicleController* car = PlayerCar();
    if (car && car->airtimeNow) AddValue(dm::Time::deltaTime());
  }

 protected:
  float& Total() override { return totalAir; }
};
