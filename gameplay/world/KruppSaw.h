// The excavator's turning wheel; it damages what it touches.
#pragma once

#include "platform/engine.h"

class KruppSaw : public dm::Component {
 public:
  // Raised each time the wheel damages the player's car.
  static dm::Event<> OnKrupp;
};
