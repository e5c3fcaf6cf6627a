// The excavator's turning wheel; it damages what it touches and knocks breakable props loose.
#pragma once

#include "platform/engine.h"
#include "platform/physics.h"

class KruppSaw : public dm::Component {
 public:
  float damage = 5;
  float damageTimer = 0.5f;
  // One cooldown for every car touching the wheel.
  float timer = 0;
  // Raised each time the wheel damages the player's car.
  static dm::Event<> OnKrupp;

  void OnUpdate() override;
  void OnCollisionEnter(const dm::Collision& c) override { Touch(c); }
  void OnCollisionStay(const dm::Collision& c) override { Touch(c); }

 private:
  void Touch(const dm::Collision& c);
};
