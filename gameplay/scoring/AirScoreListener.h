// The air experience the trick scorer banks.
#pragma once

#include "gameplay/scoring/FloatEventListener.h"
#include "gameplay/scoring/ScoreCounter.h"

class AirScoreListener : public FloatEventListener {
 public:
  float totalAir = 0;

 protected:
  float& Total() override { return totalAir; }
  dm::Event<float>& Source() override { return ScoreCounter::OnAir; }
};
