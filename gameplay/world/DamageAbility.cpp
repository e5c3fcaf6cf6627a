/*
 * Takes the damage multiplier from the game constants, then counts down and removes only itself.
 */
#include "gameplay/world/DamageAbility.h"

#include "state/GameConstants.h"

void DamageAbility::OnCreate() {
  xDamage = GameConstants::powerUpDamageMultiplier;
}

void DamageAbility::OnUpdate() {
  timer -= dm::Time::deltaTime();
  if (timer <= 0) dm::Destroy(this);
}
