/*
 * Drives the day tiles from the calendar's Shown and Advanced events and passes button presses to
 * today's tile. Initialize numbers and draws the tiles; from then on OnUpdate refreshes the
 * countdown at short intervals, and once the wait is over it refreshes the tiles so that today's
 * buttons appear. The calendar events are handled only while the popup is enabled.
 */
#include "frontend/rewards/DailyRewardPopup.h"

#include "frontend/rewards/DailyRewardItem.h"
#include "platform/calendar.h"
#include "state/GameData.h"

namespace {
void SetShown(const dm::Ref<dm::GameObject>& go, bool f) {
  if (go && go->activeSelf() != f) go->SetActive(f);
}
}  // namespace

void DailyRewardPopup::OnEnable() {
  shownToken_ = dm::DailyCalendar::Shown().Add(
      this, [this](int day, bool expired) { Initialize(day, expired); });
  advancedToken_ =
      dm::DailyCalendar::Advanced().Add(this, [this](int day) { Refresh(day, false); });
}

void DailyRewardPopup::OnDisable() {
  dm::DailyCalendar::Shown().Remove(shownToken_);
  dm::DailyCalendar::Advanced().Remove(advancedToken_);
}

// With 7 tiles, day 9 becomes 6 and day -1 becomes 0. Without tiles the result is still 0, which
// is no valid index, so Today checks for an empty list first.
int DailyRewardPopup::Clamp(int day) const {
  int last = static_cast<int>(allDays.size()) - 1;
  if (day > last) day = last;
  return day < 0 ? 0 : day;
}

DailyRewardItem* DailyRewardPopup::Today() const {
  if (allDays.empty()) return nullptr;
  return allDays[static_cast<size_t>(Clamp(currentDay))].get();
}

void DailyRewardPopup::Initialize(int day, bool timeExpired) {
  // Hidden up front because a tile's Refresh only ever shows these buttons; if no day is due, they
  // stay hidden.
  SetShown(btnX1, false);
  SetShown(btnX2, false);
  day = Clamp(day);
  for (size_t i = 0; i < allDays.size(); ++i) {
    if (!allDays[i]) continue;
    allDays[i]->DayNum = static_cast<int>(i) + 1;
    allDays[i]->Initialize(day, timeExpired, this);
  }
  currentDay = day;
  currentTime = 0;
  RefreshText();
  // Until this is set, OnUpdate does nothing, so the countdown waits for the calendar to supply a
  // day.
  initialized = true;
  Invoke("ScrollTo", 0.1f, [this] { ScrollTo(); });
}

void DailyRewardPopup::Refresh(int day, bool timeExpired) {
  // A calendar with more days than tiles keeps collecting the last tile, as the first show does.
  currentDay = Clamp(day);
  SetShown(btnX1, false);
  SetShown(btnX2, false);
  for (auto& tile : allDays)
    if (tile) tile->Refresh(currentDay, timeExpired);
}

void DailyRewardPopup::RefreshText() {
  if (GameData::DalyRewardDayCollected() >= static_cast<int>(allDays.size())) {
    // Stops the periodic refresh in OnUpdate.
    allBonusesCollected = true;
    SetShown(timerObject, false);
  } else if (dm::DailyCalendar::IsWaitingTimeExpired()) {
    SetShown(timerObject, false);
    // Reached when the wait runs out with the popup open: today's tile brings its buttons up
    // without a new Shown event.
    Refresh(currentDay, true);
  } else {
    SetShown(timerObject, true);
    if (timerText) timerText->text = dm::DailyCalendar::RemainingTimeText();
  }
}

void DailyRewardPopup::OnUpdate() {
  if (!initialized || allBonusesCollected) return;
  currentTime += dm::Time::deltaTime();
  if (currentTime < kCountdownStep) return;
  currentTime = 0;
  RefreshText();
}

void DailyRewardPopup::ScrollTo() {
  DailyRewardItem* today = Today();
  if (!today) return;
  auto* scroll = today->GetComponentInParent<dm::ui::ScrollView>();
  dm::ui::Root* root = dm::ui::Root::Of(today->gameObject());
  if (!scroll || !root) return;
  // The offset of today's tile from the scroll view. Moving the view by its negative brings the
  // tile in: a tile 200 to the right gives a target x that is 200 lower. An axis that cannot
  // scroll is zeroed below.
  dm::Vec2 d = root->ToRootSpace(*today->transform()) - root->ToRootSpace(*scroll->transform());
  if (!scroll->canMoveHorizontally()) d.x = 0;
  if (!scroll->canMoveVertically()) d.y = 0;
  dm::Vec3 to = scroll->transform()->localPosition() - dm::Vec3{d.x, d.y, 0};
  dm::ui::SpringPanel::Begin(scroll->gameObject(), to, 0.4f);
}

void DailyRewardPopup::PressX1() {
  if (DailyRewardItem* today = Today()) today->CollectReward();
}

void DailyRewardPopup::PressX2() {
  if (DailyRewardItem* today = Today()) today->CollectX2();
}

void DailyRewardPopup::ClosePopup() {
  gameObject()->SetActive(false);
}
