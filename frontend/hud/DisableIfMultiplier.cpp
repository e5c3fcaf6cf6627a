/*
 * Deactivates its own object on creation when the session is multiplayer.
 */
#include "frontend/hud/DisableIfMultiplier.h"

#include "state/SessionData.h"

void DisableIfMultiplier::OnCreate() {
  if (SessionData::Instance()->MultiplayerMode) gameObject()->SetActive(false);
}
