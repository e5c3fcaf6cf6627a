// Derbies ended with the player's health fraction at or below needPercent (1 counts every one).
#pragma once

#include "gameplay/scoring/IntListener.h"

class DerbyWinListener : public IntListener {
 public:
  int count = 0;
  float needPercent = 1;

  // Handler of the derby's end, with the player's health fraction.
  void AddVal(float percent) {
    if (percent <= needPercent) AddValue();
  }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  int& Total() override { return count; }

 private:
  dm::EventToken token_ = 0;
};
