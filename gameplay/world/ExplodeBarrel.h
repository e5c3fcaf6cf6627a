// An explosive barrel that hurts and pushes the cars near it when it goes off.
#pragma once

#include "platform/engine.h"

class ExplodeBarrel : public dm::Component {
 public:
  // Raised, with the barrel, when its detonation hurts the player's car. A detonation reaches
  // every collider of the car inside the blast, so one barrel may raise it several times; the
  // barrel listeners count each barrel once.
  static dm::Event<ExplodeBarrel*> OnBarrelExploded;
};
