// The drift experience the trick scorer banks.
#pragma once

#include "gameplay/scoring/FloatEventListener.h"
#include "gameplay/scoring/ScoreCounter.h"

class DriftScoreListener : public FloatEventListener {
 public:
  float totalDrift = 0;

 protected:
  float& Total() override { return totalDrift; }
  dm::Event<float>& Source() override { return ScoreCounter::OnDrift; }
};
