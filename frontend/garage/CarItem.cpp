#include "frontend/garage/CarItem.h"

#include "frontend/garage/GarageManager.h"
#include "state/AnalyticsManager.h"
#include "state/GameData.h"

void CarItem::ResetStart() {
  isUnlocked = GameData::IsCarOpened(GetName());
  Item::ResetStart();
}

void CarItem::Unlock() {
  Item::Unlock();
  if (unlocked) unlocked->SetActive(true);
  GameData::UnlockCar(GetName());
  GameData::Save();
}

void CarItem::OnClick() {
  if (GarageManager::Instance) GarageManager::Instance->ClickGarageCar(index);
  Item::OnClick();
}

void CarItem::OnEnable() {
  // Only a tile on show handles its unlock as a purchase: the unlocks restored while the list
  // is built (the garage hidden) select nothing and report nothing.
  if (!token_) token_ = AfterUnlock.Add(this, [this] { Bought(); });
}

void CarItem::OnDisable() {
  if (token_) AfterUnlock.Remove(token_);
  token_ = 0;
}

void CarItem::Bought() {
  if (GarageManager* garage = GarageManager::Instance.get()) {
    garage->SelectCar(index);
    garage->UpdateBtns();
  }
  if (unlocked) unlocked->SetActive(true);
  AnalyticsManager::CarBought(GetName());
}
