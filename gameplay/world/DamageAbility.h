// The damage power-up on a car: while it lasts, the car's hits count `xDamage` times (the
// collision damage looks it up on the hitting body).
#pragma once

#include "platform/engine.h"

class DamageAbility : public dm::Component {
 public:
  float timer = 5;  // seconds left
  float xDamage = 2;

  void OnCreate() override;
  void OnUpdate() override;
};
