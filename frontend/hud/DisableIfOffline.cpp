/*
 * Deactivates its own object on creation when the session is not multiplayer.
 */
#include "frontend/hud/DisableIfOffline.h"

#include "state/SessionData.h"

void DisableIfOffline::OnCreate() {
  if (!SessionData::Instance()->MultiplayerMode) gameObject()->SetActive(false);
}
