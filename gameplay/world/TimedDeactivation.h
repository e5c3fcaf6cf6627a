// Deactivates its object a given time after Begin (game time).
#pragma once

#include "platform/engine.h"

class TimedDeactivation : public dm::Component {
 public:
  void Begin(float seconds);
};
