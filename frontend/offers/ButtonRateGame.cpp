/*
 * Shows the platform's rating prompt when the connection check passes, and the no-internet popup
 * otherwise.
 */
#include "frontend/offers/ButtonRateGame.h"

#include "frontend/widgets/PopupManager.h"
#include "platform/rate_prompt.h"
#include "state/GameData.h"

void ButtonRateGame::RateGame() {
  if (GameData::CheckInternetAvailability()) {
    dm::RatePrompt::Show();
  } else if (PopupManager::Instance) {
    PopupManager::Instance->ShowNoInternet();
  }
}
