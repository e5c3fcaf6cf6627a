/*
 * Keeps a zero-based day number and the time the next day is due, both in Prefs. Show brings up
 * the popup and tells subscribers the day and whether the wait is over. MoveToNextDay advances and
 * starts a new wait without checking the old one, so a caller that must respect it asks
 * IsWaitingTimeExpired first.
 */
#include "platform/calendar.h"

#include <chrono>
#include <cstdio>

namespace dm::DailyCalendar {
namespace {
const char* kDayKey = "DailyCalendar.Day";
const char* kNextKey = "DailyCalendar.NextTime";
struct State {
  Ref<GameObject> popup;
  int shown = 0;
  Event<int, bool> shownEvent;
  Event<int> advanced;
};
State& S() {
  static State s;
  return s;
}
// A new engine starts with no popup, no count and no subscribers (the stored day stays).
const EngineReset kReset([] { S() = State{}; });
double SecondsLeft() {
  if (!Prefs::HasKey(kNextKey)) return 0;
  auto next = WallClock::Parse(Prefs::GetString(kNextKey));
  if (!next) return 0;  // an unreadable time counts as expired
  // The cast drops fractions, so half a second left reads as 0 and counts as expired. An overdue
  // time gives a negative number.
  auto left = std::chrono::duration_cast<std::chrono::seconds>(*next - WallClock::UtcNow());
  return static_cast<double>(left.count());
}
}  // namespace

int CurrentDay() {
  return Prefs::GetInt(kDayKey, 0);
}
bool IsWaitingTimeExpired() {
  return SecondsLeft() <= 0;
}

std::string RemainingTimeText() {
  long long left = static_cast<long long>(SecondsLeft());
  if (left < 0) left = 0;
  char buf[32];
  // Hours are not wrapped at 24: 90061 seconds gives "25:01:01".
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", left / 3600, (left / 60) % 60, left % 60);
  return buf;
}

void MoveToNextDay() {
  int days = Settings::GetInt("calendar.days", 15);
  int day = CurrentDay() + 1;
  // With 15 days, day 14 is followed by 0 when wrapping, or stays at 14.
  if (day >= days) day = Settings::GetBool("calendar.wrap", true) ? 0 : days - 1;
  Prefs::SetInt(kDayKey, day);
  auto wait = std::chrono::seconds(Settings::GetInt("calendar.wait_seconds", 86400));
  Prefs::SetString(kNextKey, WallClock::Format(WallClock::UtcNow() + wait));
  // Comes after both values are stored, so subscribers read the new day and the new wait.
  S().advanced.Invoke(day);
}

void SetPopup(GameObject* popup) {
  S().popup = popup;
}

void Show(GameObject* fallback) {
  // The fallback is remembered for later calls, but never replaces a popup that is still set.
  if (!S().popup && fallback) S().popup = fallback;
  if (GameObject* p = S().popup.get()) p->SetActive(true);
  ++S().shown;
  S().shownEvent.Invoke(CurrentDay(), IsWaitingTimeExpired());
}

int ShownCount() {
  return S().shown;
}
Event<int, bool>& Shown() {
  return S().shownEvent;
}
Event<int>& Advanced() {
  return S().advanced;
}
// Subscribers of both events stay, unlike on an engine reset, and so do the stored day and time.
void Reset() {
  S().popup.reset();
  S().shown = 0;
}

}  // namespace dm::DailyCalendar
