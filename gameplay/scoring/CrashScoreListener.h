// The points of every crash the trick scorer counts.
#pragma once

#include "gameplay/scoring/FloatEventListener.h"
#include "gameplay/scoring/ScoreCounter.h"

class CrashScoreListener : public FloatEventListener {
 public:
  float totalCrash = 0;

 protected:
  float& Total() override { return totalCrash; }
  dm::Event<float>& Source() override { return ScoreCounter::OnCrash; }
};
