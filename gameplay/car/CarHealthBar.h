// The bar over a car as its health and its race record drive it. The bar is the HUD's
// (BotHPSlider), which stands on the match, so the car declares what it needs here.
#pragma once

#include "platform/engine.h"

class CarHealthBar : public dm::Component {
 public:
  // The health left, 0 to 1.
  virtual void UpdateSliderValue(float value) = 0;
  // The leader's crown: the car leads the race.
  virtual void SetLeaderMark(bool state) = 0;
};
