// Seconds with the player's car drifting.
#pragma once

#include "gameplay/scoring/FloatListener.h"

// Each drifting frame adds its own duration, so 60 frames of 1/60 second add about one second.
class DriftListener : public FloatListener {
 public:
  float totalDrift = 0;

  void OnUpdate() override {
    dm::VehicleController* car = PlayerCar();
    if (car && car->driftingNow) AddValue(dm::Time::deltaTime());
  }

 protected:
  float& Total() override { return totalDrift; }
};
