// Props the player's car destroyed: one each, whatever its reward.
#pragma once

#include "gameplay/scoring/IntListener.h"
#include "gameplay/scoring/ScoreCounter.h"

class DestroyObjectListener : public IntListener {
 public:
  int totalDestroy = 0;

  void OnEnable() override {
    token_ = ScoreCounter::OnDestroyObject.Add(this, [this](float) { AddValue(); });
  }
  void OnDisable() override { ScoreCounter::OnDestroyObject.Remove(token_); }

 protected:
  int& Total() override { return totalDestroy; }

 private:
  dm::EventToken token_ = 0;
};
