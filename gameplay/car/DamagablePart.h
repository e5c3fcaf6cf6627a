// A piece of a body part that disappears when its strength runs out (a lamp glass, a trim).
#pragma once

#include "gameplay/car/Damagable.h"

class DamagablePart : public Damagable {
 public:
  float strength = 50;
  float orgStrength = 50;  // taken from strength on the first frame

  void OnCollision(float impulse) override;
  void Repair() override;
  void Deactivate() override;

  void OnStart() override;
};
