/*
 * Draws one calendar day and pays its reward. The popup calls Initialize, which ends in Refresh;
 * that marks past days as collected and, once the wait is over, sets up the popup's shared buttons
 * for today's tile. CollectReward pays the plain reward, while CollectX2 goes through a rewarded
 * video to CompleteMethod. The payment that collects the day also moves the calendar on, stores
 * the day and schedules a reminder through Advance.
 */
#include "frontend/rewards/DailyRewardItem.h"

#include "frontend/rewards/DailyRewardPopup.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/calendar.h"
#include "platform/localization.h"
#include "platform/notifications.h"
#include "state/AdsManager.h"
#include "state/AnalyticsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"

namespace {
void SetShown(const dm::Ref<dm::GameObject>& go, bool f) {
  if (go && go->activeSelf() != f) go->SetActive(f);
}
void SetText(const dm::Ref<dm::ui::Label>& label, const std::string& text) {
  if (label) label->text = text;
}
std::string Coins(int value) {
  return dm::ui::format::Number(value, "0");
}
// Only the animation: the callers credit the coins separately, so a missing TweenCoin or source
// object costs the player nothing.
void FlyCoin(const dm::Ref<dm::GameObject>& from) {
  if (TweenCoin::Instance && from) TweenCoin::Instance->TweenFromPos(from->transform(), 0.5f);
}
}  // namespace

bool DailyRewardItem::GivesCar() const {
  if (CanBeCollectedX2) return false;
  const auto* car = GameData::GetCar(CarRewardValue);
  return car && !car->IsUnlocked;
}

void DailyRewardItem::Reset() {
  SetShown(frameFuture, true);
  SetShown(CollectedFrame, false);
}

void DailyRewardItem::SetCollectedState() {
  SetShown(frameActive, false);
  SetShown(frameFuture, false);
  SetShown(CollectedFrame, true);
}

void DailyRewardItem::Initialize(int currentDay, bool timeExpired, DailyRewardPopup* myPopup) {
  thePopup = myPopup;
  // The future look comes first because Refresh changes only past days and a due today; days still
  // ahead keep what is set here.
  Reset();
  std::string day = GameConstants::Format(dm::Texts::Get("day_num"), std::to_string(DayNum));
  if (DayNum >= 7) day += "+";
  SetText(DayNumText, day);
  if (GivesCar()) {
    SetShown(RewardIcon, false);
    SetText(MoneyRewardValueText, dm::Texts::Get("free_car"));
  } else {
    SetShown(RewardIcon, true);
    SetText(MoneyRewardValueText, Coins(MoneyRewardValue));
  }
  Refresh(currentDay, timeExpired);
}

void DailyRewardItem::Refresh(int currentDay, bool timeExpired) {
  // currentDay counts from zero and DayNum from one: with currentDay 2, tiles 1 and 2 become
  // collected and tile 3 is today's. Other tiles return before touching the buttons, which all
  // tiles share.
  if (DayNum - 1 < currentDay) SetCollectedState();
  if (DayNum != currentDay + 1 || !timeExpired) return;
  DailyRewardPopup* p = thePopup.get();
  if (p) {
    SetShown(p->btnX1, true);
    SetText(p->btnX1title, dm::Texts::Get("collect"));
    if (GivesCar()) {
      SetShown(p->btnX1icon, false);
      SetText(p->btnX1info, dm::Texts::Get("free_car"));
    } else {
      SetShown(p->btnX1icon, true);
      SetText(p->btnX1info, Coins(MoneyRewardValue));
      // Only a coin day doubles; a car day that pays coins pays them once.
      if (CanBeCollectedX2) {
        SetShown(p->btnX2, true);
        SetShown(p->btnX2icon, true);
        SetText(p->btnX2info, Coins(2 * MoneyRewardValue));
        SetText(p->btnX2title, dm::Texts::Get("collect") + " X2");
      }
    }
  }
  SetShown(frameFuture, false);
  SetShown(frameActive, true);
}

void DailyRewardItem::Advance() {
  dm::DailyCalendar::MoveToNextDay();
  // The popup compares this number with its tile count: with 7 tiles, storing 7 ends the
  // countdown.
  GameData::SetDalyRewardDayCollected(DayNum);
  SendNotif();
  SetCollectedState();
}

void DailyRewardItem::CollectReward() {
  DailyRewardPopup* p = thePopup.get();
  if (p) SetShown(p->btnX1, false);
  // Decided before the day moves on: the same tile must not pay a car and then coins.
  bool givesCar = GivesCar();
  Advance();
  if (givesCar) {
    GameData::UnlockCar(CarRewardValue);
    GameData::Save();
    if (PopupManager::Instance) PopupManager::Instance->ShowBuySuccess();
  } else {
    CurrencyManager::Instance()->AddCoins(MoneyRewardValue);
    if (p && CanBeCollectedX2) {
      SetShown(p->btnX2, true);
      SetText(p->btnX2info, Coins(MoneyRewardValue));
    }
    if (p) FlyCoin(p->btnX1);
  }
  if (p) p->gameObject()->SetActive(false);
  AnalyticsManager::DailyCollected(DayNum);
}

void DailyRewardItem::CollectX2() {
  if (!CanBeCollectedX2) return;
  if (!GameData::CheckInternetAvailability()) {
    if (PopupManager::Instance) PopupManager::Instance->ShowNoInternet();
    return;
  }
  // The video finishes later, so the callback holds a reference and tests it before paying,
  // instead of relying on a bare this.
  dm::Ref<DailyRewardItem> self(this);
  AdsManager::ShowRewarded(
      [self] {
        if (self) self->CompleteMethod();
      },
      AdsManager::DailyRewardX2);
}

void DailyRewardItem::CompleteMethod() {
  DailyRewardPopup* p = thePopup.get();
  // A visible btnX1 means the day is still unpaid, so this must be read before the button is
  // hidden below. On a 100-coin day the video then pays 200 and moves the day on; after a plain
  // collection it pays the other 100 and leaves the calendar alone. A missing popup counts as
  // already collected.
  bool notYetCollected = p && p->btnX1 && p->btnX1->activeSelf();
  CurrencyManager::Instance()->AddCoins(notYetCollected ? 2 * MoneyRewardValue : MoneyRewardValue);
  if (notYetCollected) Advance();
  if (p) {
    SetShown(p->btnX1, false);
    SetShown(p->btnX2, false);
    p->gameObject()->SetActive(false);
    FlyCoin(p->btnX2);
  }
  AnalyticsManager::DailyCollected(DayNum);
}

void DailyRewardItem::SendNotif() {
  std::string title = GameConstants::Format("🚘{0}🚘", dm::Texts::Get("notification_title"));
  // The delay, 24 * 3600.0 = 86,400 seconds, is one day, counted from the collection because
  // Advance makes this call.
  dm::Notifications::Schedule(title, dm::Texts::Get("notification_body"), 24 * 3600.0, "icon_1",
                              "icon_0");
}
