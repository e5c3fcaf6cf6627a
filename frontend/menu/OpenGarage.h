// The garage screen's entry step: back and drive buttons by where the player came from (the
// main page, or a map on the way to a match).
#pragma once

#include "platform/engine.h"

class OpenGarage : public dm::Component {
 public:
  void UpdateBtns();
  void OnEnable() override { UpdateBtns(); }
};
