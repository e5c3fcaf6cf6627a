/*
 * A click selects the tile in the window; while enabled, it refreshes the buy buttons after an
 * unlock, with token_ preventing a double subscription.
 */
#include "frontend/garage/CustomizeItem.h"

#include "frontend/garage/CustomizeManager.h"

void CustomizeItem::OnClick() {
  if (CustomizeManager::Instance) CustomizeManager::Instance->SelectCustomizeItem(index);
  Item::OnClick();
}

void CustomizeItem::OnEnable() {
  if (!token_)
    token_ = AfterUnlock.Add(this, [] {
      if (CustomizeManager::Instance) CustomizeManager::Instance->UpdateBtns();
    });
}

void CustomizeItem::OnDisable() {
  if (token_) AfterUnlock.Remove(token_);
  token_ = 0;
}
