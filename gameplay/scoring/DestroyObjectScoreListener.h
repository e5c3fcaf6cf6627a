// The rewards of the props the player's car destroys.
#pragma once

#include "gameplay/scoring/FloatEventListener.h"
#include "gameplay/scoring/ScoreCounter.h"

class DestroyObjectScoreListener : public FloatEventListener {
 public:
  float totalDestroy = 0;

 protected:
  float& Total() override { return totalDestroy; }
  dm::Event<float>& Source() override { return ScoreCounter::OnDestroyObject; }
};
