// The slipstream a car leaves behind it; it does nothing yet.
#pragma once

#include "platform/engine.h"

class SlipStreamer : public dm::Component {
 public:
  void OnStart() override {}
  void OnUpdate() override {}
};
