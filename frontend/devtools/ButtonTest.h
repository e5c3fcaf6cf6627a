// Developer button: writes a test value into the player record (the goal of derby stage 1,
// race 1) and stores the record.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class ButtonTest : public dm::Component, public dm::ui::ClickHandler {
 public:
  void OnClick() override;
};
