// The shop tiles of the menus (cars, avatars, rims, skins), their price locks, the buy buttons
// that act on the lock of the tile on show, and the level locker over stage and map tiles.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "platform/rate_prompt.h"
#include "platform/ui.h"
#include "state/Info.h"

class LockItem;

class Item : public dm::Component, public dm::ui::ClickHandler {
 public:
  int index = 0;
  bool isUnlocked = false;
  std::string analythicName;
  std::string prefsName;
  dm::Ref<LockItem> myLockItem;
  dm::Ref<dm::ui::Sprite> portrait;
  std::string what;
  std::string tmpString;
  dm::Event<> AfterUnlock;

  // Applies the free rules once the tile's lock is set up.
  virtual void ResetStart();
  virtual void Unlock();
  virtual void Select() {}
  // A tap: an unlocked item is selected.
  void OnClick() override;
  void PublicOnClick() { OnClick(); }
  // The persistent name: prefsName, else what + "_" + index.
  std::string GetName();
  void UnlockAlarm() { AfterUnlock.Invoke(); }
};

class LockItem : public dm::Component, public dm::ui::ClickHandler {
 public:
  dm::Ref<Item> myItem;
  PriceType lockType = PriceType::Coins;
  bool isFree = false;
  dm::Ref<dm::GameObject> coinsContainer;
  dm::Ref<dm::ui::Label> priceCoinsTxt;
  int priceCoins = 1;
  dm::Ref<dm::GameObject> adsContainer;
  dm::Ref<dm::ui::Label> priceAdsTxt;
  int priceAds = 1;
  int adsLeft = 1;
  dm::Ref<dm::GameObject> rateContainer;
  dm::Ref<dm::ui::Label> priceRateTxt;
  dm::Ref<dm::GameObject> lootContainer;
  dm::Ref<dm::ui::Label> priceLootTxt;
  dm::Ref<dm::GameObject> killContainer;
  dm::Ref<dm::ui::Label> priceKillTxt;
  dm::Ref<dm::GameObject> goldContainer;
  dm::Ref<dm::ui::Label> priceGoldTxt;
  dm::Ref<dm::GameObject> levelContainer;
  dm::Ref<dm::ui::Label> priceLevelTxt;

  // The shops' purchase rule for balance b and price p: the coins button when b >= p or the
  // player is short by more than the free-money reward; otherwise the video offer that takes
  // the coins held.
  static bool OffersCoins(int64_t balance, int64_t price);

  // The preference of an item's videos still to watch.
  static std::string AdsLeftKey(Item& item) { return item.GetName() + "_AdsLeft"; }

  void UpdateUI();
  void HideAllContainers();
  void ActivateLevelLockerInsteadAny(int levelNeed);
  void TryToBuyByCoins();
  void PublicTryByCoins() { TryToBuyByCoins(); }
  virtual void BuyForCoins();
  void WatchAds();
  void PublicWatchAds() { WatchAds(); }
  // One watched video of the countdown.
  void BuyForAds();
  void Rate();
  void ForKills();
  void OnClick() override {}
  void PublicOnClick() {}
};

class LockItemBuy : public dm::Component, public dm::ui::ClickHandler {
 public:
  dm::Ref<LockItem> myLockItem;
  PriceType lockType = PriceType::Coins;
  dm::Ref<dm::ui::Label> priceTxt;
  bool toRate = false;

  void SetLockItem(LockItem* lock);
  void OnClick() override;
  void RateGame();
  void GameRated(dm::RatePrompt::Option option, const std::string& text);
  void UnlockForFree();
  void OnApplicationFocus(bool focused) override;

 private:
  void UnlockWithSuccess();
};

class LevelLocker : public dm::Component {
 public:
  int levelNeed = 0;
  dm::Ref<dm::ui::Label> lvlText;

  void UpdateLevelNeed(int level);
  void OnEnable() override { Refresh(); }

 private:
  void Refresh();
};
