// Landings after a fall of at least needHeight metres: the highest point of each flight against
// the height where the car is back on the ground.
#pragma once

#include "gameplay/scoring/IntListener.h"

class FallHeightListener : public IntListener {
 public:
  static constexpr float kNoFlight = -10000;

  int count = 0;
  float needHeight = 5;
  float highest = kNoFlight;

  void OnUpdate() override;

 protected:
  int& Total() override { return count; }
};
