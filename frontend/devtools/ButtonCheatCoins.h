// Developer button: adds coins to the wallet.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class ButtonCheatCoins : public dm::Component, public dm::ui::ClickHandler {
 public:
  int amount = 20;
  void OnClick() override;
};
