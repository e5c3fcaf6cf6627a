/*
 * Builds the avatar list from the catalogue, sends a tapped tile either to selection or to the
 * purchase popup, and edits the player's name. OnCreate loads the saved name and avatar, OnStart
 * builds the tiles, and OpenProfile refreshes their locks each time the popup is opened. Avatar
 * choices end in SetAva and name edits in SavePlayerName; both save the game and update the panel
 * button.
 */
#include "frontend/profile/ProfileManager.h"

#include "frontend/profile/AvaItem.h"
#include "frontend/profile/ButtonProfile.h"
#include "frontend/widgets/GridReposer.h"
#include "frontend/widgets/Item.h"
#include "state/GameData.h"
#include "state/SessionData.h"

dm::Ref<ProfileManager> ProfileManager::Instance;

namespace {
void ForgetProfile() {
  ProfileManager::Instance.reset();
}
// A new engine starts without the last run's profile popup.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetProfile), true);

// Calls SetActive only on a real change, and ignores an empty reference.
void SetShown(const dm::Ref<dm::GameObject>& go, bool f) {
  if (go && go->activeSelf() != f) go->SetActive(f);
}
}  // namespace

std::string ProfileManager::CleanName(const std::string& name) {
  if (name.empty()) return "PLAYER";
  // Cut at a character boundary: the name is UTF-8.
  size_t count = 0, i = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted. The loop stops at the
  // first byte of the 17th character, leaving i as the byte length of the first 16; sixteen
  // two-byte letters therefore keep all 32 bytes.
  for (; i < name.size(); ++i)
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && count++ == MaxNameLength) break;
  return name.substr(0, i);
}

void ProfileManager::OnCreate() {
  // While Instance is set, ButtonProfile::OnStart leaves the name and avatar to this class: the
  // name is drawn just below, the avatar by the SetAva call that ends BuildList.
  Instance = this;
  playerName = GameData::PlayerName();
  if (myButton) myButton->UpdateNameGUI();
  if (nameField) nameField->characterLimit = MaxNameLength;
  ResetName();
  playerAva = GameData::PlayerAva();
}

void ProfileManager::OnDestroy() {
  // Only the registered popup clears the pointer, so destroying an older one does not unregister
  // its successor.
  if (Instance.get() == this) Instance.reset();
}

void ProfileManager::OnEnable() {
  if (avasReposer) {
    subscribed_ = avasReposer;
    reposedToken_ = avasReposer->OnReposed.Add(this, [this](int val) { SetAvasPerLine(val); });
  }
}

void ProfileManager::OnDisable() {
  if (subscribed_) subscribed_->OnReposed.Remove(reposedToken_);
  subscribed_.reset();
}

void ProfileManager::OnStart() {
  BuildList();
}

void ProfileManager::BuildList() {
  const auto& infos = GameData::ProfileData().avasInfos;
  if (avaPrefab && avasGrid) {
    for (size_t i = 0; i < infos.size(); ++i) {
      const AvaInfo& info = infos[i];
      dm::GameObject* go = dm::Instantiate(*avaPrefab, avasGrid->transform());
      AvaItem* tile = go ? go->GetComponentInChildren<AvaItem>(true) : nullptr;
      if (!tile) continue;
      tile->profileManager = this;
      tile->index = static_cast<int>(i);
      tile->what = "Ava";
      if (tile->portrait) tile->portrait->spriteName = info.shopIcon;
      avas.push_back(tile);
      if (LockItem* lock = tile->myLockItem.get()) {
        // The price data must be in the lock before UpdateUI, so that the refresh works from this
        // avatar's values.
        lock->lockType = info.priceType;
        lock->priceCoins = info.price;
        lock->priceAds = info.priceAds;
        lock->UpdateUI();
      }
      tile->ResetStart();
      // For levelNeed 5, a player at level 4 gets the level locker, while a player at level 5 is
      // given the avatar here, without a purchase.
      if (info.priceType == PriceType::Level) {
        if (GameData::Level() < info.levelNeed) {
          if (tile->myLockItem) tile->myLockItem->ActivateLevelLockerInsteadAny(info.levelNeed);
        } else if (!tile->isUnlocked) {
          tile->Unlock();
        }
      }
    }
    avasGrid->Reposition();
  }
  if (avasScroll) avasScroll->ResetPosition();
  // Applied once the tiles exist, because SetAva needs the tile to attach the selector to.
  SetAva(playerAva);
}

void ProfileManager::SetAvasPerLine(int val) {
  avasPerLine = val;
  // Guards the modulo below against zero. With 5 per line, tiles 0, 5 and 10 get their drag
  // component enabled, one at the start of each line; the other tiles are left as they are.
  if (val <= 0) return;
  for (size_t k = 0; k < avas.size(); ++k) {
    if (k % static_cast<size_t>(val) != 0 || !avas[k]) continue;
    if (auto* drag = avas[k]->GetComponent<dm::ui::DragScrollView>()) drag->SetEnabled(true);
  }
}

void ProfileManager::OpenProfile() {
  SetShown(myPopup, true);
  SetShown(buyPopup, false);
  const auto& infos = GameData::ProfileData().avasInfos;
  for (auto& tile : avas) {
    if (!tile) continue;
    if (LockItem* lock = tile->myLockItem.get()) lock->UpdateUI();
    tile->ResetStart();
    // The lock's refresh shows no block for a level price: the requirement goes back on.
    size_t i = static_cast<size_t>(tile->index);
    if (!tile->isUnlocked && i < infos.size() && infos[i].priceType == PriceType::Level &&
        tile->myLockItem)
      tile->myLockItem->ActivateLevelLockerInsteadAny(infos[i].levelNeed);
  }
}

void ProfileManager::CloseProfile() {
  SetShown(myPopup, false);
}

void ProfileManager::SelectAva(int i) {
  if (i < 0 || static_cast<size_t>(i) >= avas.size() || !avas[static_cast<size_t>(i)]) return;
  AvaItem* tile = avas[static_cast<size_t>(i)].get();
  if (tile->isUnlocked) {
    SetAva(i);
    return;
  }
  LockItem* lock = tile->myLockItem.get();
  // An avatar tied to a level has no price to pay, so tapping it while locked does nothing.
  if (!lock || lock->lockType == PriceType::Level) return;
  SetShown(buyPopup, true);
  if (buyPortrait && tile->portrait) buyPortrait->spriteName = tile->portrait->spriteName;
  bool prem = SessionData::Instance()->isPrem;
  SetShown(borderOn, prem);
  SetShown(borderOff, !prem);
  // The popup's two buttons pay through the tile's own lock.
  if (btnCoins) btnCoins->SetLockItem(lock);
  if (btnAds) btnAds->SetLockItem(lock);
  currentAva = tile;
}

void ProfileManager::SetAva(int i) {
  // The choice is stored and saved before the tile is looked up, so an index without a tile still
  // counts as the choice; only the selector stays where it was.
  playerAva = i;
  GameData::SetPlayerAva(i);
  GameData::Save();
  if (myButton) myButton->UpdateAvaGUI();
  if (i < 0 || static_cast<size_t>(i) >= avas.size() || !avas[static_cast<size_t>(i)]) return;
  if (shopAvaSelector) {
    shopAvaSelector->transform().SetParent(avas[static_cast<size_t>(i)]->transform());
    shopAvaSelector->transform().SetLocalPosition({0, 0, 0});
  }
}

void ProfileManager::EditName() {
  if (nameField) tempName = nameField->value();
}

void ProfileManager::Submit() {
  if (nameField) nameField->Submit();
}

void ProfileManager::SavePlayerName() {
  // Takes the field's current text first, so unsubmitted typing is saved too. Without a field, the
  // last tempName is used.
  EditName();
  playerName = CleanName(tempName);
  GameData::SetPlayerName(playerName);
  GameData::Save();
  if (myButton) myButton->UpdateNameGUI();
}

void ProfileManager::ResetName() {
  tempName = playerName;
  if (nameField) nameField->SetValue(playerName);
}
