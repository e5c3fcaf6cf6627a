/*
 * Handles the locks on shop tiles, from showing a price to unlocking the tile. An Item holds the
 * unlocked state, its LockItem shows the price and takes the payment, and a LockItemBuy button
 * passes taps on to whichever lock it was last given. Coins, videos and ratings all end in
 * Item::Unlock, which hides the lock and fires AfterUnlock for its listeners. Videos still owed
 * are kept in the preferences under the item's name, so that name must stay the same between runs.
 * LevelLocker works apart from these and compares only the player's level.
 */
#include "frontend/widgets/Item.h"

#include <algorithm>

#include "frontend/garage/GarageManager.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/localization.h"
#include "state/AdsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"

namespace {
void SetShown(dm::Ref<dm::GameObject>& go, bool f) {
  if (go && go->activeSelf() != f) go->SetActive(f);
}
void SetText(dm::Ref<dm::ui::Label>& label, const std::string& text) {
  if (label) label->text = text;
}
void ShowSuccess() {
  if (PopupManager::Instance) PopupManager::Instance->ShowBuySuccess();
}
}  // namespace

// --- Item -------------------------------------------------------------------------------------

void Item::ResetStart() {
  LockItem* lock = myLockItem.get();
  if (!lock) return;
  // An item that is already unlocked goes through Unlock as well, so its lock is hidden and its
  // listeners are told. A price of 0 makes an item free only under the Coins type.
  if (isUnlocked || lock->isFree || lock->lockType == PriceType::Unlocked ||
      (lock->lockType == PriceType::Coins && lock->priceCoins == 0))
    Unlock();
}

void Item::Unlock() {
  isUnlocked = true;
  if (myLockItem && myLockItem->gameObject()->activeSelf())
    myLockItem->gameObject()->SetActive(false);
  AfterUnlock.Invoke();
}

void Item::OnClick() {
  // A tap on a locked item does nothing here; buying goes through the lock.
  if (isUnlocked) Select();
}

std::string Item::GetName() {
  // With prefsName empty, a what of "car" and an index of 3 give "car_3". The result is also left
  // in tmpString.
  tmpString = prefsName.empty() ? what + "_" + std::to_string(index) : prefsName;
  return tmpString;
}

// --- Lock -------------------------------------------------------------------------------------

bool LockItem::OffersCoins(int64_t balance, int64_t price) {
  // Suppose the reward is 500 and the price 1000. Balances of 1000 and 400 get the coins button,
  // while 500 gets the video offer, because 500 + 500 is not below 1000.
  return balance >= price || balance + GameConstants::rewardFreeMoney < price;
}

void LockItem::HideAllContainers() {
  for (auto* c : {&coinsContainer, &adsContainer, &rateContainer, &killContainer, &goldContainer,
                  &levelContainer})
    SetShown(*c, false);
}

void LockItem::UpdateUI() {
  HideAllContainers();
  if (myItem) {
    // Until a first video has been stored, the count falls back to the full priceAds.
    adsLeft = dm::Prefs::GetInt(AdsLeftKey(*myItem), priceAds);
    // The lock's own object follows the item's state, so refreshing the lock of an unlocked item
    // hides it.
    gameObject()->SetActive(!myItem->isUnlocked);
  }
  switch (lockType) {
    case PriceType::Coins:
      SetShown(coinsContainer, true);
      SetText(priceCoinsTxt, std::to_string(priceCoins));
      break;
    case PriceType::Ads:
      SetShown(adsContainer, true);
      SetText(priceAdsTxt, "x" + std::to_string(adsLeft));
      break;
    case PriceType::Stars:
      SetShown(killContainer, true);
      // The amount for stars, and for crystals below, is also held in priceCoins, whatever the
      // field's name suggests.
      SetText(priceKillTxt, std::to_string(priceCoins));
      break;
    case PriceType::Crystals:
      SetShown(goldContainer, true);
      SetText(priceGoldTxt, std::to_string(priceCoins));
      break;
    case PriceType::Rate:
      SetShown(rateContainer, true);
      break;
    case PriceType::Lootbox:
      SetShown(lootContainer, true);
      break;
    default:  // Vip, Daily, Gift, Level (and Unlocked, never shown) have no block
      break;
  }
}

void LockItem::ActivateLevelLockerInsteadAny(int levelNeed) {
  // Without a level block the price blocks are left as they are, so the lock is not blanked.
  if (!levelContainer) return;
  HideAllContainers();
  SetShown(levelContainer, true);
  SetText(priceLevelTxt, std::to_string(levelNeed) + " " + dm::Texts::Get("lvl"));
}

void LockItem::TryToBuyByCoins() {
  // A short balance opens the "not_enough" popup inside the check and leaves the lock as it is.
  if (CurrencyManager::Instance()->CheckCoins(priceCoins)) BuyForCoins();
}

void LockItem::BuyForCoins() {
  // There is no balance check here; TryToBuyByCoins makes it before calling.
  CurrencyManager::Instance()->SpendCoins(priceCoins);
  if (myItem) myItem->Unlock();
  ShowSuccess();
}

void LockItem::WatchAds() {
  // The lock may be gone by the time the video ends, so the callback holds a reference it can
  // test.
  dm::Ref<LockItem> self(this);
  AdsManager::ShowRewarded(
      [self] {
        if (self) self->BuyForAds();
      },
      AdsManager::LockItem);
}

void LockItem::BuyForAds() {
  // The count never goes below 0, so a video too many cannot be stored as owed.
  adsLeft = std::max(adsLeft - 1, 0);
  // Saved after each video, so a countdown of 3 with one watched resumes at 2 in the next run.
  if (myItem) dm::Prefs::SetInt(AdsLeftKey(*myItem), adsLeft);
  if (GarageManager::Instance) GarageManager::Instance->UpdateBtns();
  if (adsLeft <= 0) {
    // The coins-and-videos offer of a coin price takes whatever the player holds; an item
    // priced in videos alone costs no coins.
    CurrencyManager* wallet = CurrencyManager::Instance();
    if (lockType == PriceType::Coins && !wallet->CanBuy(priceCoins)) wallet->ResetCoins();
    if (myItem) myItem->Unlock();
  }
  // UpdateUI reads the count back from the preferences, so it must follow the SetInt above. It
  // also hides the lock if the item has just been unlocked.
  UpdateUI();
}

void LockItem::Rate() {
  if (myItem) myItem->Unlock();
}

void LockItem::ForKills() {
  if (myItem) myItem->Unlock();
}

// --- Buy buttons ------------------------------------------------------------------------------

void LockItemBuy::SetLockItem(LockItem* lock) {
  myLockItem = lock;
  // The label is rewritten only for a locked item; otherwise it keeps its last text.
  if (lock && lock->myItem && !lock->myItem->isUnlocked && priceTxt)
    priceTxt->text = std::to_string(lock->priceCoins);
}

void LockItemBuy::OnClick() {
  if (!myLockItem) return;
  // The choice follows the button's own lockType, not the lock's, so a coin button and a video
  // button can serve the same lock.
  switch (lockType) {
    case PriceType::Coins:
      myLockItem->PublicTryByCoins();
      break;
    case PriceType::Ads:
      myLockItem->PublicWatchAds();
      break;
    case PriceType::Rate:
      RateGame();
      break;
    default:
      break;
  }
}

void LockItemBuy::RateGame() {
  if (GameData::CheckInternetAvailability()) {
    // The prompt answers later through the callback, when this button may no longer exist.
    dm::Ref<LockItemBuy> self(this);
    dm::RatePrompt::Show([self](dm::RatePrompt::Option option, const std::string& text) {
      if (self) self->GameRated(option, text);
    });
  } else if (PopupManager::Instance) {
    PopupManager::Instance->ShowNoInternet();
  }
}

void LockItemBuy::GameRated(dm::RatePrompt::Option option, const std::string&) {
  // An answer that does not count as a rating leaves the item locked.
  if (dm::RatePrompt::IsRated(option)) UnlockWithSuccess();
}

void LockItemBuy::UnlockWithSuccess() {
  if (myLockItem && myLockItem->myItem) myLockItem->myItem->Unlock();
  ShowSuccess();
}

void LockItemBuy::UnlockForFree() {
  // Unlocks as UnlockWithSuccess does, but without the success popup.
  if (myLockItem && myLockItem->myItem) myLockItem->myItem->Unlock();
}

void LockItemBuy::OnApplicationFocus(bool focused) {
  if (!focused || !toRate) return;
  // The flag is cleared before unlocking, so later returns to the game do not repeat the unlock
  // and its popup.
  toRate = false;
  UnlockWithSuccess();
}

// --- Level locker -----------------------------------------------------------------------------

void LevelLocker::Refresh() {
  SetText(lvlText, std::to_string(levelNeed) + " " + dm::Texts::Get("lvl"));
  // The needed level itself is enough: with levelNeed 5, level 4 is locked and level 5 is open.
  bool locked = GameData::Level() < levelNeed;
  // Switching the object on runs OnEnable, which calls Refresh again; the comparison then finds
  // nothing to change and ends the recursion. A hidden locker gets no OnEnable, so UpdateLevelNeed
  // is what can bring it back.
  if (gameObject()->activeSelf() != locked) gameObject()->SetActive(locked);
}

void LevelLocker::UpdateLevelNeed(int level) {
  levelNeed = level;
  Refresh();
}
