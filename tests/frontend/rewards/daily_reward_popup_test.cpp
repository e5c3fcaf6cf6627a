// The daily-rewards popup on the calendar and a wall clock the test moves: a day collected once
// or doubled by a video, the countdown, days missed, the fourteen days and the wrap, and the
// car days.
#include <chrono>

#include "frontend/rewards/DailyRewardItem.h"
#include "frontend/rewards/DailyRewardPopup.h"
#include "platform/calendar.h"
#include "platform/localization.h"
#include "platform/notifications.h"
#include "tests/frontend/panels_screen.h"

namespace dmtest {
namespace {

using std::chrono::hours;
using std::chrono::seconds;
const std::string kPopup = "UI/ProfilePanels/DailyPopup";

class DailyTest : public PanelsScreen {
 protected:
  // SetUp calls this after the game data is loaded and before the scene is built, so the panels
  // are created with a fourteen-day calendar already set.
  void BeforeScene() override { dm::Settings::Set("calendar.days", "14"); }
  DailyRewardPopup& Popup() { return *panels.daily; }
  // Days count from 1 as on the tiles, so Day(1) is allDays[0]; a number outside the list makes
  // at() throw.
  DailyRewardItem& Day(int n) { return *Popup().allDays.at(static_cast<size_t>(n - 1)); }
  // Opening goes through the calendar, whose stored day and next time decide what the popup
  // offers.
  void Show() {
    dm::DailyCalendar::Show(Popup().gameObject());
    Frames(1);
  }
  bool X1() { return Shown(kPopup + "/BtnX1"); }
  bool X2() { return Shown(kPopup + "/BtnX2"); }
  std::string X1Info() { return Text(kPopup + "/BtnX1/Info"); }
  // Collects the shown day once and lets a day and an hour go by.
  void CollectAndWait() {
    Show();
    // A failed assertion leaves this helper but not the calling test, which would go on with the
    // day uncollected and the clock unmoved.
    ASSERT_TRUE(X1()) << "day " << dm::DailyCalendar::CurrentDay();
    Popup().PressX1();
    // 25 hours outlast the 24-hour wait by one, so the following Show finds the next day ready.
    dm::WallClock::Advance(hours(25));
  }
  bool Collected(int n) { return Day(n).CollectedFrame->activeSelf(); }
  bool Today(int n) { return Day(n).frameActive->activeSelf(); }
};

TEST_F(DailyTest, ADayCollectedOnceAndTheWaitUntilTheNext) {
  Show();
  EXPECT_TRUE(Shown(kPopup));
  EXPECT_TRUE(Today(1));
  EXPECT_FALSE(Collected(1));
  EXPECT_EQ(Text(kPopup + "/Days/Grid/Day1/DayNum"), "Day 1");
  EXPECT_EQ(Text(kPopup + "/Days/Grid/Day7/DayNum"), "Day 7+");
  EXPECT_EQ(X1Info(), "100");
  EXPECT_EQ(Text(kPopup + "/BtnX2/Info"), "200");
  EXPECT_EQ(Text(kPopup + "/BtnX2/Title"), dm::Texts::Get("collect") + " X2");
  EXPECT_FALSE(Shown(kPopup + "/Timer"));

  // One press pays the coins, books the day in both the record and the calendar, closes the popup
  // and schedules the reminder for 86400 seconds later.
  Popup().PressX1();
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(GameData::DalyRewardDayCollected(), 1);
  EXPECT_EQ(dm::DailyCalendar::CurrentDay(), 1);
  EXPECT_FALSE(Shown(kPopup));
  ASSERT_EQ(dm::Notifications::ScheduledList().size(), 1u);
  const auto& n = dm::Notifications::ScheduledList()[0];
  EXPECT_EQ(n.title, "🚘" + dm::Texts::Get("notification_title") + "🚘");
  EXPECT_EQ(n.body, dm::Texts::Get("notification_body"));
  EXPECT_EQ(n.delaySeconds, 86400);
  EXPECT_EQ(n.smallIcon, "icon_1");
  EXPECT_EQ(n.largeIcon, "icon_0");
  EXPECT_EQ(Events("DailyCollected"), std::vector<std::string>{R"({"1":""})"});

  // Shown again the same day: no button, the countdown.
  dm::WallClock::Advance(seconds(86400 - (5 * 3600 + 7 * 60 + 9)));
  // The wait now has 5 * 3600 + 7 * 60 + 9 = 18429 seconds left, which the countdown shows as
  // 05:07:09.
  Show();
  EXPECT_TRUE(Collected(1));
  EXPECT_TRUE(Today(2) == false && Day(2).frameFuture->activeSelf());
  EXPECT_FALSE(X1());
  EXPECT_FALSE(X2());
  EXPECT_TRUE(Shown(kPopup + "/Timer"));
  EXPECT_EQ(Text(kPopup + "/Timer/Text"), "05:07:09");
  // Once the wait runs out, the next countdown refresh offers the second day.
  dm::WallClock::Advance(seconds(5 * 3600 + 7 * 60 + 10));
  // The clock has moved 18430 seconds, one past the wait. The popup is still open, so it has to
  // notice this itself, without another Show.
  Frames(30);
  EXPECT_FALSE(Shown(kPopup + "/Timer"));
  EXPECT_TRUE(X1());
  EXPECT_EQ(X1Info(), "150");
  EXPECT_TRUE(Today(2));
}

TEST_F(DailyTest, MissedDaysResumeAtTheNextTile) {
  CollectAndWait();
  dm::WallClock::Advance(hours(24 * 3));
  // 25 + 72 = 97 hours have passed since day 1 was taken, yet day 2 is offered: missed days are
  // neither skipped nor lost.
  Show();
  EXPECT_TRUE(Collected(1));
  EXPECT_TRUE(Today(2));
  EXPECT_FALSE(Collected(3));
  EXPECT_EQ(X1Info(), "150");
  Popup().PressX1();
  EXPECT_EQ(Coins(), 250);
  EXPECT_EQ(GameData::DalyRewardDayCollected(), 2);
}

TEST_F(DailyTest, TheVideoDoublesTodayAndBooksIt) {
  Show();
  // Day 1 pays 2 * 100 coins here, and is booked just as a single collection is, with one
  // reminder.
  Popup().PressX2();
  EXPECT_EQ(Coins(), 200);
  EXPECT_EQ(GameData::DalyRewardDayCollected(), 1);
  EXPECT_EQ(dm::DailyCalendar::CurrentDay(), 1);
  EXPECT_EQ(dm::Notifications::ScheduledList().size(), 1u);
  EXPECT_FALSE(Shown(kPopup));
  EXPECT_FALSE(X1());

  // A video not watched to the end, or no internet: nothing paid, today stays to be taken.
  dm::WallClock::Advance(hours(25));
  Show();
  dm::Settings::Set("ads.watched", "0");
  Popup().PressX2();
  dm::Settings::Set("device.internet", "none");
  // ads.watched is still 0 here, so unpaid coins alone would not tell the two refusals apart; the
  // no-internet popup does.
  Popup().PressX2();
  EXPECT_TRUE(Shown("UI/Popups/NoInternet"));
  EXPECT_EQ(Coins(), 200);
  EXPECT_EQ(GameData::DalyRewardDayCollected(), 1);
  EXPECT_TRUE(X1());
  EXPECT_TRUE(Shown(kPopup));
}

TEST_F(DailyTest, FourteenDaysWithTheirCarsThenTheCalendarWrapsAndStops) {
  int coins = 0;
  for (int d = 1; d <= 14; ++d) {
    // Days that cannot be doubled are the car days and add no coins. The others count once,
    // because CollectAndWait presses X1.
    if (Day(d).CanBeCollectedX2) coins += Day(d).MoneyRewardValue;
    CollectAndWait();
    EXPECT_EQ(GameData::DalyRewardDayCollected(), d);
  }
  EXPECT_EQ(Coins(), coins);
  EXPECT_TRUE(GameData::IsCarOpened("CAR_TARN"));
  EXPECT_TRUE(GameData::IsCarOpened("CAR_NYX"));
  // The calendar wraps from 14 to 0, while the record keeps 14 as the last day collected.
  EXPECT_EQ(dm::DailyCalendar::CurrentDay(), 0);
  EXPECT_EQ(dm::Notifications::ScheduledList().size(), 14u);
  // Every tile collected: the countdown stops and its block stays hidden.
  Show();
  Frames(30);
  EXPECT_TRUE(Popup().allBonusesCollected);
  EXPECT_FALSE(Shown(kPopup + "/Timer"));
  // Stored drops the live game data and loads it again, so these checks read what was saved.
  SavedValues stored = Stored();
  EXPECT_EQ(stored.Money, coins);
  bool nyx = false;
  for (auto& c : stored.carInfos) nyx |= c.Name == "CAR_NYX" && c.IsUnlocked;
  EXPECT_TRUE(nyx);
}

TEST_F(DailyTest, ACarDayGivesTheCarOrElseItsCoins) {
  struct Case {
    std::string car;
    bool owned, gives;
  };
  for (const Case& c : {Case{"CAR_TARN", false, true}, Case{"CAR_TARN", true, false},
                        Case{"NO_SUCH_CAR", false, false}}) {
    SCOPED_TRACE(c.car + (c.owned ? " owned" : ""));
    // Ownership is set afresh for each case. The last one starts with the car locked again, which
    // lets the final check show that an unknown name opens nothing.
    GameData::GetCar("CAR_TARN")->IsUnlocked = c.owned;
    // Day 1 becomes a car day but keeps its 100 coins, the fallback when the car is owned or
    // unknown.
    Day(1).CanBeCollectedX2 = false;
    Day(1).CarRewardValue = c.car;
    // The calendar is rewound instead of moving the clock: without this, the previous case's
    // collection would leave day 1 taken and the wait running.
    dm::Prefs::DeleteKey("DailyCalendar.NextTime");
    dm::Prefs::SetInt("DailyCalendar.Day", 0);
    // The first case opens this popup; left standing, it would spoil the check in the next.
    dm::ui::driver::Find("UI/Popups/BuySuccess")->SetActive(false);
    int before = Coins();
    Show();
    EXPECT_FALSE(X2());
    EXPECT_EQ(X1Info(), c.gives ? dm::Texts::Get("free_car") : "100");
    EXPECT_EQ(Shown(kPopup + "/BtnX1/Icon"), !c.gives);
    EXPECT_EQ(Text(kPopup + "/Days/Grid/Day1/Reward"),
              c.gives ? dm::Texts::Get("free_car") : "100");
    Popup().PressX1();
    EXPECT_EQ(Coins() - before, c.gives ? 0 : 100);
    EXPECT_EQ(Shown("UI/Popups/BuySuccess"), c.gives);
    EXPECT_EQ(GameData::IsCarOpened("CAR_TARN"), c.gives || c.owned);
    EXPECT_EQ(GameData::DalyRewardDayCollected(), 1);
  }
}

TEST_F(DailyTest, ACalendarDayBeyondTheTilesCollectsTheLast) {
  Show();
  // Day 20 lies past the 14 tiles, so the popup settles on the last one: tile 13 looks collected,
  // and pressing X1 books 14, not 20.
  Popup().Refresh(20, true);
  EXPECT_TRUE(Today(14));
  EXPECT_TRUE(Collected(13));
  EXPECT_TRUE(X1());
  EXPECT_EQ(X1Info(), dm::Texts::Get("free_car"));
  Popup().PressX1();
  EXPECT_EQ(GameData::DalyRewardDayCollected(), 14);
  EXPECT_TRUE(GameData::IsCarOpened("CAR_NYX"));
}

}  // namespace
}  // namespace dmtest
