// The damage power-up on a car: its hits count `xDamage` times.
#pragma once

#include "platform/engine.h"

class DamageAbility : public dm::Component {
 public:
  // The pickup that raises it for a while comes with the power-ups.
  float xDamage = 1;
};
