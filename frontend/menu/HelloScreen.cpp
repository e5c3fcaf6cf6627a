/*
 * Closing clears the first-time flag, hides the greeting, then asks the menu to offer the daily
 * reward.
 */
#include "frontend/menu/HelloScreen.h"

#include "frontend/menu/MenuPreferences.h"
#include "state/GameConstants.h"

void HelloScreen::CloseHelloScreen() {
  dm::Prefs::SetInt(GameConstants::FirstTimeKey, 0);
  gameObject()->SetActive(false);
  if (MenuPreferences* m = MenuPreferences::Instance.get()) m->TryOpenDailies();
}
