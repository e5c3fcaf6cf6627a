// Seconds with the player's car burning nitro.
#pragma once

#include "gameplay/scoring/FloatListener.h"

class NitroListener : public FloatListener {
 public:
  float totalNitro = 0;

  void OnUpdate() override {
    dm::VehicleController* car = PlayerCar();
    if (car && car->usingNitro) AddValue(dm::Time::deltaTime());
  }

 protected:
  float& Total() override { return totalNitro; }
};
