// Developer button: adds to the player's experience total.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class ButtonCheatExp : public dm::Component, public dm::ui::ClickHandler {
 public:
  int amount = 20;
  void OnClick() override;
};
