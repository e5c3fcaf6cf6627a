// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include "platform/engine.h"

namespace dm {

// A piece of the car that takes a share of contact damage (body parts, lights). A component, so
// the damage can hold it weakly: it takes the hits meant for where its object stands.
class DamageReceiver : public Component {
 public:
  virtual void OnCollision(float impulse) = 0;
  virtual void OnRepair() = 0;
  // True while it still needs repair work.
  virtual bool NeedsRepair() const { return false; }
  // Where the damage measures a contact's distance from (its object's position unless it says).
  virtual Vec3 DamagePoint() const { return transform()->position(); }
};

}  // namespace dm
