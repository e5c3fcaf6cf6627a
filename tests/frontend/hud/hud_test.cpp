// The match HUD on its own screens: start, countdown, pause, splash, restart, menu and next,
// the start panel's reward tables and the match buttons.
#include "frontend/hud/MatchButtons.h"
#include "frontend/hud/PhotoModePanel.h"
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

// Runs the match screens through taps and direct calls, then checks the panels, session values,
// time scale and mixer volume they leave behind. Tests put their choice into the session first and
// then call Load, because the start panel fills its tables from the session as the scene comes up.
// From there Real steps the clock in frames of 1/60 s whatever the time scale, so waits and fades
// can be checked while the game is paused or slowed. Tests that play several rounds load the scene
// again for each one.
class Hud : public dmtest::HudScreen {
 protected:
  // Hides the base fixture's Race, which has the same body. A change to one has to be made in the
  // other too, or the tests here will set up the session differently from the other HUD tests.
  void Race(int stage = 0, int race = 0) {
    session().MultiplayerMode = false;
    session().singleMode = SessionData::SingleMode::Race;
    session().currentStage = stage;
    session().currentRace = race;
  }
};

TEST_F(Hud, FirstFrameShowsTheStartPanelWithTheRaceLimits) {
  Race(0, 0);  // time limit 150 s
  Load();
  EXPECT_FALSE(Shown("MatchUI/HUD"));
  EXPECT_TRUE(Shown("MatchUI/StartPanel"));
  EXPECT_FALSE(Shown("MatchUI/HUD/ControlButtons/BtnReset"));
  // The limits run from one star to three, so index 0 is the loosest and index 2 the tightest.
  EXPECT_EQ(session().timeReqs, (std::vector<float>{9999, 300, 150}));
  auto& entry = GameData::ModesData().modes[0].stages[0].modesDatas[0];
  EXPECT_EQ(session().rewards, entry.GetRewards());
  EXPECT_EQ(session().expRewards, session().rewards);
  // The one-star row shows three times the best limit, never 9999 s.
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Race/Goal1/Info"), "07:30");
  // The two- and three-star rows show their limits unchanged: 300 s reads 05:00 and 150 s reads
  // 02:30. Only the first row is replaced, by 3 * 150 = 450 s, or 07:30.
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Race/Goal2/Info"), "05:00");
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Race/Goal3/Info"), "02:30");
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Race/Goal3/Reward/Coins"),
            std::to_string(session().rewards[2]));
  EXPECT_TRUE(Shown("MatchUI/StartPanel/Titles/Race"));
  EXPECT_FALSE(Shown("MatchUI/StartPanel/Titles/Derby"));
}

// A row counts as completed when the saved best time beats its limit. 200 s beats 9999 and 300 but
// not 150, which gives two stars. A best of 9999 gives none although the first limit is also 9999,
// so an equal time does not count there.
TEST_F(Hud, StarsAlreadyEarnedMarkTheirRowsCompletedWithoutRewards) {
  struct Case {
    float best;
    int completed;
  } cases[] = {{100, 3}, {200, 2}, {400, 1}, {9999, 0}};  // limits 9999, 300 and 150 s
  for (auto& c : cases) {
    SCOPED_TRACE(c.best);
    // The best time has to be stored before Load, since the panel marks its rows while the scene
    // starts.
    GameData::SavedValues().GetRace(0, 0, 0).time = c.best;
    Race(0, 0);
    Load();
    for (int i = 0; i < 3; ++i) {
      std::string row = "MatchUI/StartPanel/GoalsOffline/Race/Goal" + std::to_string(i + 1);
      // Reads each object's own active flag, so exactly one of Completed and Reward is on in a
      // row. With two stars, Goal1 and Goal2 are completed and Goal3 still offers its reward.
      EXPECT_EQ(drv::Find(row + "/Completed")->activeSelf(), i < c.completed) << i;
      EXPECT_EQ(drv::Find(row + "/Reward")->activeSelf(), i >= c.completed) << i;
    }
  }
}

TEST_F(Hud, TheSessionCopiesTheRaceTablesAndLeavesTheCatalogueAlone) {
  Race(0, 0);
  Load();
  auto& entry = GameData::ModesData().modes[0].stages[0].modesDatas[0];
  std::vector<int> before = entry.GetRewards();
  // Writes into the session's table after the catalogue's was copied aside. If the two shared
  // storage, a change made during one match would carry over into the rewards of later ones.
  session().rewards[0] = 123456;
  EXPECT_EQ(entry.GetRewards(), before);
}

TEST_F(Hud, StartsByItselfAfterThreeRealSecondsWithoutAFlyOver) {
  Race();
  Load();
  Time::SetTimeScale(0);  // the wait is real time
  // The checks at 2.9 s and 3.1 s bracket the three-second mark, so a start that comes early fails
  // as well as one that comes late.
  Real(2.9);
  EXPECT_TRUE(Shown("MatchUI/StartPanel"));
  Real(0.2);
  EXPECT_FALSE(Shown("MatchUI/StartPanel"));
  EXPECT_TRUE(Shown("MatchUI/HUD"));
  EXPECT_TRUE(Shown("MatchUI/HUD/ControlButtons"));
}

TEST_F(Hud, StartsByItselfAfterThreeRealSecondsPerFlyOverWaypoint) {
  for (int wps : {1, 2, 4}) {
    SCOPED_TRACE(wps);
    // The scene builder reads this count when the scene loads, so it must be set before Load. With
    // 4 waypoints the wait is 12 s, checked at 11.9 s and 12.1 s.
    flyOverWaypoints = wps;
    Race();
    Load();
    // A slowed clock shows that the wait ignores the time scale: in game time, 3 real seconds are
    // only 0.6 s here.
    Time::SetTimeScale(0.2f);
    Real(3.0 * wps - 0.1);
    EXPECT_TRUE(Shown("MatchUI/StartPanel"));
    Real(0.2);
    EXPECT_FALSE(Shown("MatchUI/StartPanel"));
    EXPECT_TRUE(Shown("MatchUI/HUD"));
    Time::SetTimeScale(1);
  }
}

TEST_F(Hud, ATapStartsAtOnceAndTheAutomaticStartNeverFollows) {
  Race();
  Load();
  ASSERT_TRUE(drv::Tap("MatchUI/StartPanel/BtnStart"));
  EXPECT_TRUE(Shown("MatchUI/HUD"));
  // The HUD is hidden by hand so that a second start would reveal itself by showing it again. Four
  // seconds is past the three-second automatic start.
  gui().ShowHUD(false);
  Real(4);
  EXPECT_FALSE(Shown("MatchUI/HUD"));  // no second start
}

TEST_F(Hud, CountdownShowsNumbersInWhiteAndGoInItsColour) {
  Race();
  Load();
  gui().StartGame();
  gui().raceCountdown->gameObject()->SetActive(true);  // the race manager shows it
  struct Case {
    int value;
    std::string text, sound;
    bool go;
  } cases[] = {{3, "3", "UI_countdown_short", false},
               {1, "1", "UI_countdown_short", false},
               {0, "GO!", "UI_countdown_long", true}};
  for (auto& c : cases) {
    // Emptying the history makes Played count only the sound of this one call.
    Sound::ClearHistory();
    gui().SetCountDownText(c.value);
    EXPECT_EQ(gui().raceCountdown->plainText(), c.text) << c.value;
    EXPECT_EQ(Played(c.sound), 1) << c.value;
    Color want = c.go ? gui().goColor : Color{1, 1, 1, 1};
    EXPECT_EQ(gui().raceCountdown->color.g, want.g) << c.value;
    EXPECT_TRUE(gui().raceCountdownScaler && gui().raceCountdownScaler->isPlaying()) << c.value;
  }
}

TEST_F(Hud, PauseHoldsTimeAndFadesTheSoundOfflineAndASecondOpenKeepsPlayReturnable) {
  Race();
  Load();
  ASSERT_TRUE(drv::Tap("MatchUI/StartPanel/BtnStart"));
  ASSERT_TRUE(drv::Tap("MatchUI/HUD/ControlButtons/BtnPause"));
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Shown("MatchUI/Pause"));
  EXPECT_FALSE(Shown("MatchUI/HUD"));
  // The fade reaches -80 although the time scale is 0, so it has to run on real time.
  Real(1.1);
  EXPECT_NEAR(Mixer(), -80, 0.01);
  // This second open happens with the time scale already at 0. If it stored that 0 as the scale to
  // return to, resuming would leave the match frozen.
  gui().PauseOpen();  // a bonus-target row's pause button while paused
  ASSERT_TRUE(drv::Tap("MatchUI/Pause/BtnResume"));
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(Shown("MatchUI/HUD"));
  Real(0.6);
  EXPECT_NEAR(Mixer(), StoredVolume(), 0.01);
}

TEST_F(Hud, PauseOnlineLeavesTimeAndSoundAndSavesOnlyAfterABankedTrick) {
  Race();
  Load();
  // Set after Load, so the scene came up as an offline race and only the pause sees an online
  // match.
  session().MultiplayerMode = true;
  AudioMixer::SetFloat("volume", StoredVolume());
  // Half speed is neither the paused 0 nor the normal 1, so a pause or a resume that touched the
  // time scale would be noticed.
  Time::SetTimeScale(0.5f);
  session().isToSave = true;
  gui().PauseOpen();
  EXPECT_EQ(Time::timeScale(), 0.5f);
  Real(1.1);
  EXPECT_NEAR(Mixer(), StoredVolume(), 0.01);
  EXPECT_FALSE(session().isToSave);  // stored
  gui().PauseClose();
  EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(Hud, RestartAndNextFromThePauseStartTheNewMatchAtTheStoredVolume) {
  for (bool next : {false, true}) {
    SCOPED_TRACE(next ? "next" : "restart");
    Race(0, 0);
    Load();
    ASSERT_TRUE(drv::Tap("MatchUI/StartPanel/BtnStart"));
    gui().PauseOpen();
    Real(1.1);
    // The mixer has to be fully down first. Otherwise the check after the load could pass without
    // anything having restored the volume.
    ASSERT_NEAR(Mixer(), -80, 0.01);
    std::string want = next ? "Race_Sprint" : kScene;
    ASSERT_TRUE(drv::Tap(next ? "MatchUI/Pause/BtnNext" : "MatchUI/Pause/BtnRestart"));
    // The first frame of the new scene already plays at the stored volume.
    ASSERT_TRUE(UntilSceneLoaded());
    ASSERT_EQ(engine().ActiveScene(), want);
    EXPECT_NEAR(Mixer(), StoredVolume(), 0.01);
    EXPECT_EQ(Time::timeScale(), 1);
    // A further second catches a pause fade that outlives the scene change and pulls the volume
    // down again.
    Real(1);
    EXPECT_NEAR(Mixer(), StoredVolume(), 0.01);
    if (next) {
      EXPECT_EQ(session().currentRace, 1);
    }
    Real(0.5);  // let the loading screen settle before the next round
  }
}

// Race 0 goes on to the sprint, while race 1 leads back to the career page. The derby goes to its
// menu page at 0 experience and on to the next map at 100000, so experience decides whether that
// map is open.
TEST_F(Hud, NextGoesOnOnlyToAnOpenRaceOfTheStageElseToTheMenuPage) {
  struct Case {
    SessionData::SingleMode mode;
    int stage, race, exp;
    std::string scene;
    SessionData::LastMenuState page;
  } cases[] = {
      {SessionData::SingleMode::Race, 0, 0, 0, "Race_Sprint", SessionData::LastMenuState::MainPage},
      {SessionData::SingleMode::Race, 0, 1, 0, "Menu", SessionData::LastMenuState::Career},
      {SessionData::SingleMode::Derby, 0, 0, 0, "Menu", SessionData::LastMenuState::Derby},
      {SessionData::SingleMode::Derby, 0, 0, 100000, "Derby_Pit",
       SessionData::LastMenuState::MainPage},
  };
  // The derby maps are not authored yet: a bare scene stands in for the one Next goes to.
  engine().RegisterScene({"Derby_Pit",
                          [] {
                            dm::BuildBatch batch;
                            BuildLoadingScreen();
                          },
                          0.02f});
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene + " " + std::to_string(c.race));
    GameData::SetTotalExp(c.exp);
    // Reset each round, so the rows that go on to a race can show that Next left the page alone.
    session().lastMenuState = SessionData::LastMenuState::MainPage;
    session().MultiplayerMode = false;
    session().singleMode = c.mode;
    session().currentStage = c.stage;
    session().currentRace = c.race;
    Load();
    gui().ButtonNext();
    EXPECT_TRUE(UntilSceneLoaded());
    EXPECT_EQ(engine().ActiveScene(), c.scene);
    EXPECT_EQ(session().lastMenuState, c.page);
    Real(0.5);
  }
}

TEST_F(Hud, SplashHidesTheControlsForItsRealTimeAndASecondOneReplacesTheFirst) {
  Race();
  Load();
  gui().StartGame();
  Time::SetTimeScale(0);
  gui().TryShowSplash();
  EXPECT_TRUE(Shown("MatchUI/Splash"));
  // Showing the HUD during a splash brings back the HUD itself, but its control buttons stay
  // hidden until the splash ends.
  gui().ShowHUD(true);
  EXPECT_TRUE(Shown("MatchUI/HUD"));
  EXPECT_FALSE(Shown("MatchUI/HUD/ControlButtons"));
  Real(1.0);
  gui().TryShowSplash();  // starts over
  // Two seconds have now passed since the first splash, beyond its 1.5 s. The splash is still on
  // only if the second call cancelled the first one's ending.
  Real(1.0);
  EXPECT_TRUE(gui().isSplashOn);
  EXPECT_FALSE(Shown("MatchUI/HUD/ControlButtons"));
  Real(0.6);  // 0.3 + 0.5 + 0.3 + 0.4 = 1.5 s after the second one
  EXPECT_FALSE(gui().isSplashOn);
  EXPECT_FALSE(Shown("MatchUI/Splash"));
  EXPECT_TRUE(Shown("MatchUI/HUD/ControlButtons"));
}

TEST_F(Hud, DerbyBotCountStaysBetweenOneAndSevenAndReachesTheSession) {
  session().singleMode = SessionData::SingleMode::Derby;
  session().currentStage = 0;
  session().currentRace = 0;
  // The panel does not take over this count: it starts at 2 and writes that back to the session.
  session().botsCount = 5;
  Load();
  auto& p = *PlayStartPanel::Instance;
  EXPECT_EQ(p.botsCount, 2);
  EXPECT_EQ(session().botsCount, 2);
  const std::string minus = "MatchUI/StartPanel/GoalsOffline/Derby/BtnMinus";
  const std::string plus = "MatchUI/StartPanel/GoalsOffline/Derby/BtnPlus";
  ASSERT_TRUE(drv::Tap(minus));
  EXPECT_EQ(session().botsCount, 1);
  EXPECT_FALSE(Shown(minus));
  // Calls the handler directly because its button is now hidden. The lower bound must hold in the
  // method itself, not only through the button's visibility.
  p.BtnMinus();
  EXPECT_EQ(session().botsCount, 1);
  // Eight steps up from 1 would reach 9, so the count has to stop at 7.
  for (int i = 0; i < 8; ++i) p.BtnPlus();
  EXPECT_EQ(session().botsCount, 7);
  EXPECT_FALSE(Shown(plus));
  EXPECT_TRUE(Shown(minus));
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Derby/BotsCount"), "7");
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Derby/CoinReward"), "300");
}

// The bank is split 50, 30 and 20 percent, largest share first: 250 gives 125, 75 and 50, which
// add up to the whole bank. An empty bank gives three zeros.
TEST_F(Hud, OnlineRacePrizeSharesComeFromTheBank) {
  struct Case {
    int bank;
    std::vector<int> shares;
  } cases[] = {{600, {300, 180, 120}}, {250, {125, 75, 50}}, {0, {0, 0, 0}}};
  for (auto& c : cases) {
    session().MultiplayerMode = true;
    session().multiMode = SessionData::MultiMode::Race;
    session().currentBank = c.bank;
    Load();
    EXPECT_EQ(session().rewards, c.shares) << c.bank;
    EXPECT_EQ(session().expRewards, c.shares) << c.bank;
    // Online, the largest share is entry 0 and stands in the Goal1 row.
    EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOnline/Race/Goal1/Reward/Coins"),
              std::to_string(c.shares[0]));
  }
}

TEST_F(Hud, SlowMotionRunsFiveRealSecondsOrUntilTappedAgain) {
  Race();
  Load();
  gui().StartGame();
  const std::string btn = "MatchUI/HUD/ControlButtons/BtnSlowMo";
  // Switched on by hand, so the test does not depend on whether the match offers slow motion.
  drv::Find(btn)->SetActive(true);
  ASSERT_TRUE(drv::Tap(btn));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
  Real(4.9);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
  Real(0.2);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  ASSERT_TRUE(drv::Tap(btn));
  Real(1);
  // The second tap ends the run after 1 s of its 5. The 6 s that follow cover the 4 s it had left,
  // and the scale must stay at 1 throughout.
  ASSERT_TRUE(drv::Tap(btn));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  Real(6);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(Hud, ControlPresetCyclesThroughItsLabels) {
  Race();
  Load();
  gui().StartRace();
  const std::string btn = "MatchUI/HUD/ControlButtons/BtnControlType";
  gui().StartGame();
  std::vector<int> seen;
  // Four taps go once round the three presets and one step further, which shows the wrap from 2 to
  // 0. The match ends on preset 1, whose label is Tilt.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(drv::Tap(btn));
    seen.push_back(session().currentControlType);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_TRUE(Shown(btn + "/Tilt"));
  EXPECT_FALSE(Shown(btn + "/Buttons"));
}

// Seconds are rounded to the nearest whole number: 3.6 shows 4, which rules out cutting off, and
// 12.2 shows 12, which rules out rounding up.
TEST_F(Hud, WrongWayAndDeathTimerShowWholeSeconds) {
  Race();
  Load();
  gui().StartGame();
  gui().ShowWrongDirection(3.6f);
  EXPECT_TRUE(Shown("MatchUI/HUD/WrongDir"));
  EXPECT_EQ(TextAt("MatchUI/HUD/WrongDir/Seconds"), "4");
  gui().HideWrongDirection();
  EXPECT_FALSE(Shown("MatchUI/HUD/WrongDir"));
  gui().ShowDeathTimer(12.2f);
  EXPECT_EQ(TextAt("MatchUI/HUD/DeathTimer/Seconds"), "12");
}

TEST_F(Hud, PhotoModeGivesTheCameraBackAsItFoundIt) {
  Race();
  Load();
  gui().StartGame();
  gui().PauseOpen();
  Camera* cam = Camera::main();
  ASSERT_TRUE(cam);
  cam->fieldOfView = 55;
  auto& pm = *PhotoModePanel::Instance;
  pm.FovSlider->SetValueByPlayer(0.9f);  // hidden: moves nothing
  EXPECT_EQ(cam->fieldOfView, 55);
  ASSERT_TRUE(drv::Tap("MatchUI/Pause/BtnPhoto"));
  EXPECT_FALSE(Shown("MatchUI/Pause"));
  EXPECT_TRUE(Shown("MatchUI/DragLock"));
  // Opening the panel sets the slider from the camera. The field of view runs from 10 to 100, so
  // 55 sits at the middle and a slider at 1 gives 10 + 90 = 100.
  EXPECT_NEAR(pm.FovSlider->value(), 0.5f, 1e-5);  // (55 - 10) / 90
  pm.FovSlider->SetValueByPlayer(1);
  pm.TiltSlider->SetValueByPlayer(0.75f);
  // Full distance moves the camera 5 units along its local z axis, and the label shows ten times
  // that.
  pm.DistanceSlider->SetValueByPlayer(1);
  EXPECT_EQ(cam->fieldOfView, 100);
  EXPECT_NEAR(cam->transform()->localEulerAngles().z, 90, 0.01);
  EXPECT_EQ(cam->transform()->localPosition(), (Vec3{0, 0, 5}));
  EXPECT_EQ(TextAt("MatchUI/PhotoMode/Panel/Distance/Value"), "50");
  ASSERT_TRUE(drv::Tap("MatchUI/PhotoMode/Panel/BtnClose"));
  EXPECT_EQ(cam->fieldOfView, 55);
  EXPECT_NEAR(cam->transform()->localEulerAngles().z, 0, 0.01);
  EXPECT_EQ(cam->transform()->localPosition(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(Shown("MatchUI/Pause"));
  EXPECT_FALSE(Shown("MatchUI/DragLock"));
  // A wreck in photo mode leaves both the panel and the pause hidden.
  pm.OpenPhotoMode();
  // Unlike the close button, which brings the pause back, this way out must not reopen it.
  pm.HidePanelAfterDeath();
  EXPECT_FALSE(Shown("MatchUI/PhotoMode/Panel"));
  EXPECT_FALSE(Shown("MatchUI/Pause"));
}

}  // namespace
