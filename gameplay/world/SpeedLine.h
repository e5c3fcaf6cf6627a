// A speed-line strip that pushes the cars crossing it along its forward axis.
#pragma once

#include "platform/engine.h"

class SpeedLine : public dm::Component {
 public:
  // Raised the first time the player's car crosses this strip.
  static dm::Event<> OnSpeedLineTouched;
};
