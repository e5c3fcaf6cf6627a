// The menu's start: the session put back to an offline start, the stored settings applied, the
// menu music, the page the match asked for reopened, and the daily-reward offer.
#include <string>

#include "frontend/menu/HelloScreen.h"
#include "frontend/menu/MenuPreferences.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/calendar.h"
#include "platform/sound.h"
#include "platform/vehicle.h"
#include "state/GameConstants.h"
#include "state/MusicManager.h"
#include "state/TimeManager.h"
#include "tests/frontend/menu/menu_fixture.h"

namespace {

namespace drv = dm::ui::driver;

class MenuPreferencesTest : public dmtest::MenuTest {};

TEST_F(MenuPreferencesTest, EachMenuStartPutsTheSessionBackToAnOfflineStartAndAppliesTheStore) {
  GameData::SetVolumeFx(0.8f);
  GameData::SetFPSLimit(0.5f);
  engine().SetTargetFrameRate(60);
  SessionData& s = Session();
  s.MultiplayerMode = true;
  s.currentStage = 1;
  s.currentRace = 1;
  dm::Time::SetTimeScale(0.2f);
  OpenMenu();
  EXPECT_FALSE(s.MultiplayerMode);
  EXPECT_EQ(s.currentStage, 0);
  EXPECT_EQ(s.currentRace, 0);
  EXPECT_EQ(dm::Time::timeScale(), 1);
  EXPECT_FLOAT_EQ(dm::Sound::FxVolume(), 0.8f);
  EXPECT_EQ(engine().targetFrameRate(), 30);
  // A menu track loops.
  MusicManager* music = MusicManager::Instance();
  ASSERT_TRUE(music);
  EXPECT_EQ(dm::Sound::CurrentMusic(), music->menuTracks.at(music->currTrack));
  EXPECT_TRUE(dm::Sound::MusicLooping());
  EXPECT_TRUE(dm::VehicleSettings::Instance().mobileControllerEnabled);
}

TEST_F(MenuPreferencesTest, TheMenuReopensThePageTheMatchAskedFor) {
  struct Case {
    SessionData::LastMenuState state;
    const char* page;
  } cases[] = {{SessionData::LastMenuState::MainPage, "UI/MainPage"},
               {SessionData::LastMenuState::Career, "UI/Stages"},
               {SessionData::LastMenuState::Derby, "UI/DerbyModes"},
               {SessionData::LastMenuState::Online, "UI/Online/Page"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    Session().lastMenuState = c.state;
    OpenMenu();
    Frames(2);  // the online panel follows a frame and a physics step later
    for (const char* page :
         {"UI/MainPage", "UI/ModePage", "UI/Stages", "UI/DerbyModes", "UI/Online/Page"})
      EXPECT_EQ(Visible(page), std::string(page) == c.page) << page;
    EXPECT_EQ(Session().lastMenuState, SessionData::LastMenuState::MainPage);
  }
}

TEST_F(MenuPreferencesTest, TheOnlinePanelOpensOneFrameAndOnePhysicsStepAfterThePlayButton) {
  Session().lastMenuState = SessionData::LastMenuState::Online;
  ASSERT_TRUE(engine().LoadScene("Menu"));
  Frames(2);  // the load, then the menu's first frame, which presses the play button
  EXPECT_TRUE(Visible("UI/ModePage"));
  EXPECT_FALSE(Visible("UI/Online/Page"));
  Frames(1);  // the frame it waits for
  EXPECT_FALSE(Visible("UI/Online/Page"));
  Frames(1);  // and the physics step at the start of the next
  EXPECT_TRUE(Visible("UI/Online/Page"));
  EXPECT_FALSE(Visible("UI/ModePage"));
}

// The first start of a fresh install offers no calendar; every later one does, online, once
// per run and never after the last day.
TEST_F(MenuPreferencesTest, TheDailyRewardOfferDecision) {
  struct Case {
    const char* what;
    int firstTime;  // the stored "FirstTime"; -1: none stored
    int coins;
    bool online;
    bool offeredBefore;
    int dayCollected;
    bool calendar;    // the calendar opens the menu's daily popup
    bool noInternet;  // the no-internet popup shows
    bool offeredAfter;
  } cases[] = {
      {"fresh install", -1, 0, true, false, 0, false, false, false},
      {"fresh install, offline", -1, 0, false, false, 0, false, false, false},
      {"second start", 0, 0, true, false, 0, true, false, true},
      {"an older record with coins", 1, 50, true, false, 0, true, false, true},
      {"offline", 0, 0, false, false, 0, false, true, false},
      {"already offered in this run", 0, 0, true, true, 0, false, false, true},
      {"the last day collected", 0, 0, true, false, 14, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dm::DailyCalendar::Reset();
    if (c.firstTime < 0)
      dm::Prefs::DeleteKey(GameConstants::FirstTimeKey);
    else
      dm::Prefs::SetInt(GameConstants::FirstTimeKey, c.firstTime);
    GameData::SetMoney(c.coins);
    dm::Settings::Set("device.internet", c.online ? "lan" : "none");
    Session().DailyRewardWasShown = c.offeredBefore;
    GameData::SetDalyRewardDayCollected(c.dayCollected);
    OpenMenu();
    EXPECT_EQ(dm::DailyCalendar::ShownCount(), c.calendar ? 1 : 0);
    EXPECT_EQ(Visible("UI/Popups/DailyRewards"), c.calendar);
    EXPECT_EQ(Visible("UI/Popups/NoInternet"), c.noInternet);
    EXPECT_EQ(Session().DailyRewardWasShown, c.offeredAfter);
    EXPECT_EQ(dm::Prefs::GetInt(GameConstants::FirstTimeKey, 1), c.coins > 0 ? 1 : 0)
        << "only the fresh start itself clears it";
  }
}

TEST_F(MenuPreferencesTest, ThePlayerWaitsForTheCalendarAfterAnAdvanceAndGetsItOncePerRun) {
  dm::Prefs::SetInt(GameConstants::FirstTimeKey, 0);
  dm::Settings::Set("device.internet", "lan");
  dm::DailyCalendar::MoveToNextDay();  // a reward collected: the wait starts again
  OpenMenu();
  EXPECT_EQ(dm::DailyCalendar::ShownCount(), 0);
  EXPECT_FALSE(Session().DailyRewardWasShown);
  EXPECT_TRUE(TimeManager::Instance()->serverTimeSet);
}

TEST_F(MenuPreferencesTest, ClosingTheGreetingEndsTheFirstStartAndTriesTheOffer) {
  dm::Settings::Set("device.internet", "lan");
  OpenMenu();
  EXPECT_EQ(dm::Prefs::GetInt(GameConstants::FirstTimeKey, 1), 0);
  dm::Prefs::SetInt(GameConstants::FirstTimeKey, 1);
  drv::Find("UI/Popups/Hello")->SetActive(true);
  ASSERT_TRUE(drv::Tap("UI/Popups/Hello/BtnClose"));
  Frames(1);
  EXPECT_FALSE(Visible("UI/Popups/Hello"));
  EXPECT_EQ(dm::Prefs::GetInt(GameConstants::FirstTimeKey, 1), 0);
  EXPECT_EQ(dm::DailyCalendar::ShownCount(), 1);
}

}  // namespace
