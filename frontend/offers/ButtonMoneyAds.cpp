/*
 * Pays coins for a rewarded video and then locks the offer until a countdown ends. AdsNoMoney
 * starts the video, its callback pays and calls LockMe, and OnUpdate counts down and unlocks.
 */
#include "frontend/offers/ButtonMoneyAds.h"

#include "frontend/offers/OfferItem.h"
#include "platform/localization.h"
#include "state/AdsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"

namespace {
void SetShown(const dm::Ref<dm::GameObject>& go, bool f) {
  if (go && go->activeSelf() != f) go->SetActive(f);
}
void ShowLabel(const dm::Ref<dm::ui::Label>& label, bool f) {
  if (label && label->gameObject()->activeSelf() != f) label->gameObject()->SetActive(f);
}
}  // namespace

void ButtonMoneyAds::OnCreate() {
  reward = GameConstants::rewardFreeMoney;
  if (rewardTxt) rewardTxt->text = std::to_string(reward);
  oi = GetComponent<OfferItem>();
  // Starting from the current time keeps the first update from subtracting all the time before
  // this tile existed.
  updateTime = dm::Time::time();
}

void ButtonMoneyAds::OnEnable() {
  if (oi && oi->offerDesc) oi->offerDesc->text = dm::Texts::Get("new_in");
}

void ButtonMoneyAds::OnUpdate() {
  float now = dm::Time::time();
  // Subtracts the time since the last update, so a gap of 60 s takes off 60 s at once.
  timer -= now - updateTime;
  updateTime = now;
  if (timer <= 0) {
    // The objects are switched only once, when the lock ends, not in every later frame.
    if (!isEnabled) {
      SetShown(locker, false);
      SetShown(lockedIc, false);
      SetShown(btn, true);
      if (oi) {
        ShowLabel(oi->offerTime, false);
        ShowLabel(oi->offerDesc, false);
      }
      isEnabled = true;
    }
  } else if (oi && oi->offerTime) {
    oi->offerTime->text = dm::ui::format::TimeSpan(timer, "mm\\:ss");
  }
}

void ButtonMoneyAds::AdsNoMoney() {
  // One video at a time: a locked offer pays nothing.
  if (!isEnabled) return;
  // The tile may be gone when the video ends; then nothing is paid.
  dm::Ref<ButtonMoneyAds> self(this);
  AdsManager::ShowRewarded(
      [self] {
        if (self) self->GiveNoMoney();
      },
      AdsManager::FreemoneyOffer);
}

void ButtonMoneyAds::GiveNoMoney() {
  CurrencyManager::Instance()->AddCoins(reward);
  LockMe();
}

void ButtonMoneyAds::LockMe() {
  // The default of 1800 s starts the display at 30:00.
  timer = timerMax;
  SetShown(locker, true);
  SetShown(lockedIc, true);
  SetShown(btn, false);
  if (oi) {
    ShowLabel(oi->offerTime, true);
    ShowLabel(oi->offerDesc, true);
    if (oi->offerTime) oi->offerTime->text = dm::ui::format::TimeSpan(timer, "mm\\:ss");
  }
  isEnabled = false;
}
