/*
 * Runs the purchase of stat levels for the selected car. Opening the window or tapping a stat
 * leads to SelectSpecItem, which redraws the dots, preview, price and buttons and moves the
 * camera. Both ways of paying end in LevelUpTheStat, which raises the bar, writes the level to the
 * saved record and selects the stat again to refresh everything. The level is read from the stat's
 * bar, so the bars must hold the car's levels before the window opens.
 */
#include "frontend/garage/SpecManager.h"

#include <cmath>

#include "frontend/garage/CarItem.h"
#include "frontend/garage/GarageCameraManager.h"
#include "frontend/garage/GarageManager.h"
#include "frontend/widgets/Item.h"
#include "platform/localization.h"
#include "platform/sound.h"
#include "state/AdsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"

dm::Ref<SpecManager> SpecManager::Instance;

namespace {
void ForgetWindow() {
  SpecManager::Instance.reset();
}
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetWindow), true);

// Points into the record itself, so a write through it changes the saved level. The numbering
// follows specBars, and an unknown stat gives null.
int32_t* SavedLevel(SavedValues::CarInfo& info, int stat) {
  switch (stat) {
    case 0:
      return &info.EngineSaved;
    case 1:
      return &info.BrakeSaved;
    case 2:
      return &info.DurabilitySaved;
    case 3:
      return &info.NitroSaved;
    default:
      return nullptr;
  }
}
}  // namespace

void SpecManager::OnCreate() {
  Instance = this;
  for (int i = 0; i < kStats; ++i)
    if (SpecItem* item = specItems[static_cast<size_t>(i)].get()) item->index = i;
}

int SpecManager::UpgradeCost(int price, int upgradeLevel) {
  // Each step is a float operation in this order; a double gives other prices for many cars
  // (3220 at level 7: 120 in float, 110 in double).
  float a = static_cast<float>(price) * 0.25f;
  // Price 980 at level 5 goes 245, 5, 25, 2.5; the tie rounds to the even 2, so the cost is 20.
  a = a / 49.0f;
  a = a * static_cast<float>(upgradeLevel);
  a = a / 10.0f;
  return static_cast<int>(std::nearbyint(a)) * 10;
}

int SpecManager::GetUpgradeCost(int upgradeLevel) const {
  CarItem* item = theItem.get();
  return UpgradeCost(item ? item->myInfo.price : 0, upgradeLevel);
}

// Both references become null without a garage or a selected tile. The cost then works out as 0,
// and a level gained is not written to a record.
void SpecManager::ReadSelection() {
  GarageManager* garage = GarageManager::Instance.get();
  theItem = garage ? garage->GetCurrentItem() : nullptr;
  theInfo = theItem ? GameData::GetCar(theItem->GetName()) : nullptr;
}

int SpecManager::SelectedLevel() const {
  const Spec* bar = specBars[static_cast<size_t>(selectedSpec)].get();
  return bar ? bar->level : 0;
}

void SpecManager::OpenSpecWindow() {
  ReadSelection();
  for (int i = 0; i < kStats; ++i)
    if (SpecItem* item = specItems[static_cast<size_t>(i)].get())
      if (Spec* bar = specBars[static_cast<size_t>(i)].get()) item->SetLevel(bar->level);
  SelectSpecItem(0);
}

void SpecManager::CloseSpecWindow() {
  // The preview is taken off on closing, so the bar goes back to the value the car has now.
  if (Spec* bar = specBars[static_cast<size_t>(selectedSpec)].get()) bar->HidePlus();
}

void SpecManager::SelectSpecItem(int index) {
  if (index < 0 || index >= kStats) return;
  // This must run before selectedSpec changes, or the former stat would keep its preview.
  // Selecting the same stat again hides the preview and then shows it afresh.
  if (Spec* old = specBars[static_cast<size_t>(selectedSpec)].get()) old->HidePlus();
  selectedSpec = index;
  SpecItem* button = specItems[static_cast<size_t>(index)].get();
  if (dm::GameObject* marker = specItemSelector.get(); marker && button) {
    marker->transform().SetParent(button->transform(), false);
    marker->transform().SetLocalPosition({});
  }
  const int level = SelectedLevel();
  if (levelTxt) levelTxt->text = dm::Texts::Get("level") + std::to_string(level + 1);
  for (size_t d = 0; d < levelDots.size(); ++d) {
    dm::ui::Sprite* dot = levelDots[d].get();
    if (!dot) continue;
    const int pos = static_cast<int>(d);
    // At level 3, dots 0 to 2 are got, dot 3 is the one on offer and the rest are empty.
    dot->color = pos < level ? colLvlGot : pos == level ? colLvlNew : colLvlEmpty;
  }
  if (level <= kMaxLevel - 1) {
    if (btnCoins) btnCoins->SetActive(true);
    if (btnAds) btnAds->SetActive(true);
    if (Spec* bar = specBars[static_cast<size_t>(index)].get()) bar->ShowPlus();
  }
  if (upgradeGroup) upgradeGroup->SetActive(level < kMaxLevel);
  // Has to follow the switching on of both buttons above, as it leaves just the one that suits the
  // balance.
  UpdateBtns();
  if (GarageCameraManager::Instance) GarageCameraManager::Instance->TweenToStats(index);
}

void SpecManager::UpdateBtns() {
  ReadSelection();
  // The price is for the next level and is kept, because both purchase methods use this stored
  // value.
  priceUpgrade = GetUpgradeCost(SelectedLevel() + 1);
  SpecItem* button = specItems[static_cast<size_t>(selectedSpec)].get();
  if (icCoins && button && button->icon) icCoins->spriteName = button->icon->spriteName;
  if (priceCoins) priceCoins->text = std::to_string(priceUpgrade);
  const int coins = CurrencyManager::Instance()->coins;
  if (priceAds) priceAds->text = std::to_string(coins);
  const bool byCoins = LockItem::OffersCoins(coins, priceUpgrade);
  if (btnCoins) btnCoins->SetActive(byCoins);
  if (btnAds) btnAds->SetActive(!byCoins);
}

void SpecManager::BuyTheStatByCoins() {
  // At the top level there is nothing to buy (the purchase area is hidden then too).
  if (SelectedLevel() >= kMaxLevel) return;
  CurrencyManager* wallet = CurrencyManager::Instance();
  if (!wallet->CheckCoins(priceUpgrade)) {
    dm::Log::Info("NOT ENOUGH FOR UPGRADE");
    return;
  }
  wallet->SpendCoins(priceUpgrade);
  LevelUpTheStat();
}

void SpecManager::BuyTheStatByAds() {
  // The window may be gone when the video ends, so the callback holds a reference it can test
  // instead of a bare this.
  dm::Ref<SpecManager> self(this);
  AdsManager::ShowRewarded(
      [self] {
        if (self) self->BuyForAds();
      },
      AdsManager::BuyUpgrade);
}

void SpecManager::BuyForAds() {
  // A video that ends after the stat reached the top grants nothing: levels stop at 10.
  if (SelectedLevel() >= kMaxLevel) return;
  CurrencyManager* wallet = CurrencyManager::Instance();
  if (!wallet->CanBuy(priceUpgrade)) wallet->ResetCoins();
  LevelUpTheStat();
}

void SpecManager::LevelUpTheStat() {
  Spec* bar = specBars[static_cast<size_t>(selectedSpec)].get();
  // The limit is tested here too, so no caller can push a bar past the top level.
  if (!bar || bar->level >= kMaxLevel) return;
  bar->UpdateLevel(bar->level + 1);
  if (SpecItem* button = specItems[static_cast<size_t>(selectedSpec)].get())
    button->SetLevel(bar->level);
  dm::Sound::PlayUISound("UI_upgrade", 1);
  ReadSelection();
  if (theInfo)
    if (int32_t* saved = SavedLevel(*theInfo, selectedSpec)) *saved = bar->level;
  GameData::Save();
  // Recomputes the price for the level that now comes next; without it a second tap would use the
  // old one.
  SelectSpecItem(selectedSpec);
}
