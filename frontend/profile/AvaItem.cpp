/*
 * Keeps an avatar's ownership in the saved record. Unlocking a locked avatar stores it, and the
 * tile's own unlock event then makes it the player's choice.
 */
#include "frontend/profile/AvaItem.h"

#include "frontend/profile/ProfileManager.h"
#include "state/GameData.h"

void AvaItem::ResetStart() {
  isUnlocked = GameData::SavedValues().LoadAva(index);
  Item::ResetStart();
}

void AvaItem::Unlock() {
  // Set before the base call and cleared at the end, so AfterOwnUnlock can tell a real unlock from
  // a repeated one.
  wasLocked_ = !isUnlocked;
  Item::Unlock();
  if (wasLocked_) {
    GameData::SavedValues().SaveAva(index);
    GameData::Save();
  }
  wasLocked_ = false;
}

void AvaItem::OnClick() {
  if (profileManager) profileManager->SelectAva(index);
  Item::OnClick();
}

void AvaItem::OnEnable() {
  token_ = AfterUnlock.Add(this, [this] { AfterOwnUnlock(); });
}

void AvaItem::OnDisable() {
  AfterUnlock.Remove(token_);
}

void AvaItem::AfterOwnUnlock() {
  // Only a purchase (locked to unlocked while shown) chooses the avatar.
  if (!wasLocked_ || !profileManager) return;
  profileManager->SetAva(index);
  if (profileManager->buyPopup) profileManager->buyPopup->SetActive(false);
}
