// The player car's health bar on the HUD as the car's health drives it. The bar is the HUD's
// (CarHealthUI), which stands on the match, so the car declares what it needs here.
#pragma once

#include "platform/engine.h"

class PlayerHealthBar : public dm::Component {
 public:
  // The scene's bar, set when it is created.
  static dm::Ref<PlayerHealthBar> Current;

  virtual void ShowCarHealth(float carHp, float maxHp) = 0;
};
