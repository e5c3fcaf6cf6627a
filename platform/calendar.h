// The daily-reward calendar: which day is to be collected next, and the waiting time between
// rewards, both kept in the preference store. Settings:
//   "calendar.wait_seconds" waiting time after each advance (default 86400)
//   "calendar.days"         number of calendar days (default 15)
//   "calendar.wrap"         after the last day go back to day 0 (default 1), else stay
// The game's popup reacts through the Shown and Advanced events.
#pragma once

#include <string>

#include "platform/engine.h"

namespace dm {
namespace DailyCalendar {
// 0-based index of the day to collect next.
int CurrentDay();
// The waiting time since the last advance has run out (true before the first advance).
bool IsWaitingTimeExpired();
// Time still to wait as "hh:mm:ss" ("00:00:00" once expired).
std::string RemainingTimeText();
// Advances the day (wrapping or staying at the last, as set), stores it and restarts the wait.
void MoveToNextDay();
// The popup object the calendar opens; when none is set, Show uses the fallback given to it.
void SetPopup(GameObject* popup);
// Activates the popup (or `fallback` when it holds none) and raises Shown(day, expired).
void Show(GameObject* fallback = nullptr);
int ShownCount();
Event<int, bool>& Shown();
Event<int>& Advanced();
void Reset();  // forgets the popup and the count (the stored day stays)
}  // namespace DailyCalendar
}  // namespace dm
