/*
 * Shows one of two pairs of back and drive buttons, chosen by the session's isStartFromGarage
 * flag, and then refreshes the garage's locked items.
 */
#include "frontend/menu/OpenGarage.h"

#include "frontend/garage/GarageManager.h"
#include "frontend/widgets/CustomButton.h"
#include "state/SessionData.h"

namespace {
void Show(const dm::Ref<CustomButton>& b, bool shown) {
  if (b) b->gameObject()->SetActive(shown);
}
}  // namespace

void OpenGarage::UpdateBtns() {
  GarageManager* garage = GarageManager::Instance.get();
  if (!garage) return;
  SessionData& s = *SessionData::Instance();
  bool fromMain = s.isStartFromGarage;
  Show(garage->btnBackToMain, fromMain);
  Show(garage->btnDriveToSelect, fromMain);
  Show(garage->btnBackToPrev, !fromMain);
  Show(garage->btnDriveToGame, !fromMain);
  // The page left behind is hidden here, so the back button must be told to reopen it.
  if (dm::GameObject* previous = s.currentScreen.get()) {
    if (garage->btnBackToPrev) garage->btnBackToPrev->toOpen = previous;
    previous->SetActive(false);
  }
  garage->UpdateLockItems();
}
