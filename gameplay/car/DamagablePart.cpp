/*
 * Each hit takes five times its impulse off the strength, so 50 is used up by impulses totalling
 * 10.
 */
#include "gameplay/car/DamagablePart.h"

#include <algorithm>

void DamagablePart::OnStart() {
  orgStrength = strength;
}

void DamagablePart::OnCollision(float impulse) {
  strength = std::max(strength - 5 * impulse, 0.0f);
  if (strength <= 0) Deactivate();
}

void DamagablePart::Deactivate() {
  gameObject()->SetActive(false);
}

void DamagablePart::Repair() {
  strength = orgStrength;
  gameObject()->SetActive(true);
}
