// The longest run of driving without a hit: while the player's car drives faster than 10 km/h
// and is not wrecked the current run grows, and whenever it beats the best the best is
// published. A hit to the player's car starts the run again from 0; the best stays.
#pragma once

#include "gameplay/scoring/Listener.h"

class CarHealth;

class SaferideListener : public Listener {
 public:
  float maxSaferide = -1;
  float totalSaferide = 0;
  dm::Ref<CarHealth> carHealth;

  float GetValue() override { return maxSaferide; }
  void SetValue(float v) override { maxSaferide = v; }
  // The run grows by val; a new best is published.
  void AddValue(float val);
  // Handler of every accepted hit: a hit to the player's car ends the run.
  void FailSafeTime(float val, dm::VehicleController* who, dm::VehicleController* by);

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override { AddValue(0); }
  void OnUpdate() override;

 private:
  dm::EventToken token_ = 0;
};
