// A menu button that asks the player to rate the game.
#pragma once

#include "platform/engine.h"

class ButtonRateGame : public dm::Component {
 public:
  void RateGame();
};
