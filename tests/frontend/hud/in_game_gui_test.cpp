// The match HUD's controller: countdown, pause, splash, restart, menu and next, the wrong-way
// and death-timer notices, and the race HUD the match drives through it.
#include "gameplay/scoring/QuestsScreen.h"
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

using InGameGUITest = dmtest::HudScreen;

// Checks the match HUD's controller both through its own methods and buttons and through the
// MatchHud interface that the match calls. Each test fills the session, loads the scene and starts
// the game before it looks at texts, active flags or the time scale. The pause and restart tests
// follow two mixers, the effects one and the vehicle kit's, which have to fade and recover
// together. The last test adds a small quests screen that counts how often it is put away.
TEST_F(InGameGUITest, CountdownShowsNumbersInWhiteAndGoInItsColour) {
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
    Sound::ClearHistory();
    gui().SetCountDownText(c.value);
    EXPECT_EQ(gui().raceCountdown->plainText(), c.text) << c.value;
    EXPECT_EQ(Played(c.sound), 1) << c.value;
    Color want = c.go ? gui().goColor : Color{1, 1, 1, 1};
    EXPECT_EQ(gui().raceCountdown->color.g, want.g) << c.value;
    EXPECT_TRUE(gui().raceCountdownScaler && gui().raceCountdownScaler->isPlaying()) << c.value;
  }
}

TEST_F(InGameGUITest, PauseHoldsTimeAndFadesTheSoundOfflineAndASecondOpenKeepsPlayReturnable) {
  Race();
  Load();
  ASSERT_TRUE(drv::Tap("MatchUI/StartPanel/BtnStart"));
  ASSERT_TRUE(drv::Tap("MatchUI/HUD/ControlButtons/BtnPause"));
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(Shown("MatchUI/Pause"));
  EXPECT_FALSE(Shown("MatchUI/HUD"));
  Real(0.5);
  // Half a second in, the kit's mixer must already be more than 1 below the stored volume. With
  // the 0.6 s that follow, the fade has had 1.1 s and both mixers stand at -80.
  EXPECT_LT(KitMixer(), StoredVolume() - 1) << "the car sounds fade with the effects";
  Real(0.6);
  EXPECT_NEAR(Mixer(), -80, 0.01);
  EXPECT_NEAR(KitMixer(), -80, 0.01);
  // Opening again while paused must not record the current time scale of 0 as the one to resume
  // with.
  gui().PauseOpen();  // a bonus-target row's pause button while paused
  ASSERT_TRUE(drv::Tap("MatchUI/Pause/BtnResume"));
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(Shown("MatchUI/HUD"));
  Real(0.6);
  EXPECT_NEAR(Mixer(), StoredVolume(), 0.01);
  EXPECT_NEAR(KitMixer(), StoredVolume(), 0.01);
}

TEST_F(InGameGUITest, PauseOnlineLeavesTimeAndSoundAndSavesOnlyAfterABankedTrick) {
  Race();
  Load();
  session().MultiplayerMode = true;
  // Both mixers start from the stored volume, so a fade on either one would show up as a
  // difference after 1.1 s.
  AudioMixer::SetFloat("volume", StoredVolume());
  VehicleSettings::Instance().audioMixer.SetFloat("volume", StoredVolume());
  // A scale other than 0 or 1 reveals both a pause that stops time and a close that resets it.
  Time::SetTimeScale(0.5f);
  session().isToSave = true;
  gui().PauseOpen();
  EXPECT_EQ(Time::timeScale(), 0.5f);
  Real(1.1);
  EXPECT_NEAR(Mixer(), StoredVolume(), 0.01);
  EXPECT_NEAR(KitMixer(), StoredVolume(), 0.01);
  EXPECT_FALSE(session().isToSave);  // stored
  gui().PauseClose();
  EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(InGameGUITest, RestartAndNextFromThePauseStartTheNewMatchAtTheStoredVolume) {
  for (bool next : {false, true}) {
    SCOPED_TRACE(next ? "next" : "restart");
    Race(0, 0);
    Load();
    ASSERT_TRUE(drv::Tap("MatchUI/StartPanel/BtnStart"));
    gui().PauseOpen();
    Real(1.1);
    ASSERT_NEAR(Mixer(), -80, 0.01);
    // Each mixer is checked on its own, since restoring one says nothing about the other.
    ASSERT_NEAR(KitMixer(), -80, 0.01);
    std::string want = next ? "Race_Sprint" : kScene;
    ASSERT_TRUE(drv::Tap(next ? "MatchUI/Pause/BtnNext" : "MatchUI/Pause/BtnRestart"));
    // The first frame of the new scene already plays at the stored volume, the cars too.
    ASSERT_TRUE(UntilSceneLoaded());
    ASSERT_EQ(engine().ActiveScene(), want);
    EXPECT_NEAR(Mixer(), StoredVolume(), 0.01);
    EXPECT_NEAR(KitMixer(), StoredVolume(), 0.01);
    EXPECT_EQ(Time::timeScale(), 1);
    // Waits past the scene change, so that a fade still running from the pause cannot lower either
    // mixer unnoticed.
    Real(1);
    EXPECT_NEAR(Mixer(), StoredVolume(), 0.01);
    EXPECT_NEAR(KitMixer(), StoredVolume(), 0.01);
    if (next) {
      // Next has moved the session on from race 0, while a restart keeps the race.
      EXPECT_EQ(session().currentRace, 1);
    }
    Real(0.5);  // let the loading screen settle before the next round
  }
}

// Each row gives the match just played, the experience, and the scene and menu page expected after
// Next. The two derby rows differ only in experience: 0 leads back to the menu's derby page, and
// 100000 opens the next map.
TEST_F(InGameGUITest, NextGoesOnOnlyToAnOpenRaceOfTheStageElseToTheMenuPage) {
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
    // The starting page is known in each round, so a row that expects MainPage shows that Next did
    // not change it.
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

TEST_F(InGameGUITest, SplashHidesTheControlsForItsRealTimeAndASecondOneReplacesTheFirst) {
  Race();
  Load();
  gui().StartGame();
  // With the time scale at 0, the splash can end only if it counts real time.
  Time::SetTimeScale(0);
  gui().TryShowSplash();
  EXPECT_TRUE(Shown("MatchUI/Splash"));
  gui().ShowHUD(true);
  EXPECT_TRUE(Shown("MatchUI/HUD"));
  EXPECT_FALSE(Shown("MatchUI/HUD/ControlButtons"));
  Real(1.0);
  gui().TryShowSplash();  // starts over
  // This moment is 2 s after the first splash but only 1 s after the second. An ending left over
  // from the first would already have switched the splash off.
  Real(1.0);
  EXPECT_TRUE(gui().isSplashOn);
  EXPECT_FALSE(Shown("MatchUI/HUD/ControlButtons"));
  Real(0.6);  // 0.3 + 0.5 + 0.3 + 0.4 = 1.5 s after the second one
  EXPECT_FALSE(gui().isSplashOn);
  EXPECT_FALSE(Shown("MatchUI/Splash"));
  EXPECT_TRUE(Shown("MatchUI/HUD/ControlButtons"));
}

TEST_F(InGameGUITest, WrongWayAndDeathTimerShowWholeSeconds) {
  Race();
  Load();
  gui().StartGame();
  // 3.6 rounds up to 4, and 12.2 below rounds down to 12, so the notices show the nearest second.
  gui().ShowWrongDirection(3.6f);
  EXPECT_TRUE(Shown("MatchUI/HUD/WrongDir"));
  EXPECT_EQ(TextAt("MatchUI/HUD/WrongDir/Seconds"), "4");
  gui().HideWrongDirection();
  EXPECT_FALSE(Shown("MatchUI/HUD/WrongDir"));
  gui().ShowDeathTimer(12.2f);
  EXPECT_EQ(TextAt("MatchUI/HUD/DeathTimer/Seconds"), "12");
}

// The race HUD as the race manager drives it, through the face the match declares for the HUD.
TEST_F(InGameGUITest, TheRaceHudShowsWhatTheMatchAsksFor) {
  Race();
  Load();
  gui().StartGame();
  // The interface and the controller are the same object, so calls made through hud can be checked
  // on the fields of gui().
  ASSERT_EQ(MatchHud::Current.get(), &gui());
  MatchHud& hud = *MatchHud::Current;
  // Starting the game does not bring up the race parts by itself; they stay hidden until
  // ShowRaceHud.
  EXPECT_FALSE(hud.CountdownShown() || hud.RacePositionShown() || hud.RaceLapsShown());

  hud.ShowRaceHud();
  EXPECT_TRUE(gui().raceInfo->activeSelf() && gui().trialTimer->activeSelf());
  EXPECT_TRUE(hud.CountdownShown() && hud.RacePositionShown() && hud.RaceLapsShown());
  EXPECT_EQ(gui().raceCountdown->text, "4");
  hud.SetRacePosition(2, 4);
  EXPECT_EQ(gui().racePosition->text, "2/4");
  hud.SetRaceLaps(1, 3);
  EXPECT_EQ(gui().raceLaps->text, "LAP 1/3");
  // The time reads as minutes, seconds and hundredths: 65.5 s is 01:05:50. It is within 9999 and
  // 300 but over 60, so the third star goes out.
  hud.SetRaceTime(65.5f, {9999, 300, 60});
  EXPECT_EQ(gui().raceTimer->text, "01:05:50");
  std::vector<bool> stars;
  for (auto& s : gui().raceStars) stars.push_back(s->activeSelf());
  EXPECT_EQ(stars, (std::vector<bool>{true, true, false})) << "a star per limit still within";

  // The "go" stays half a second on a copy while the countdown itself goes.
  hud.SetCountDownText(0);
  hud.HideCountdown();
  EXPECT_FALSE(hud.CountdownShown());
  Transform* parent = gui().raceCountdown->transform()->parent();
  // Counts only active siblings named Countdown. The original is hidden by now, so what is counted
  // is the copy that keeps the "go" on screen.
  auto copies = [parent] {
    int n = 0;
    for (Transform* c : parent->children())
      if (c->gameObject()->name == "Countdown" && c->gameObject()->activeSelf()) ++n;
    return n;
  };
  EXPECT_EQ(copies(), 1);
  // Runs just past the copy's half second, after which no active copy may be left.
  engine().RunFor(0.6);
  EXPECT_EQ(copies(), 0);

  hud.ShowNewRecord();
  EXPECT_TRUE(gui().gameOverPanel->newRecord->activeSelf());
  hud.HideRaceHud();
  EXPECT_FALSE(gui().raceInfo->activeSelf() || hud.RacePositionShown() || hud.RaceLapsShown());
  EXPECT_TRUE(gui().trialTimer->activeSelf()) << "the finish leaves the trial timer";
  hud.ShowOnlineRoomName();
  EXPECT_TRUE(gui().onlineRoomName->gameObject()->activeSelf());
}

// The quests screen as far as the match HUD reaches it.
class QuestsPopup : public QuestsScreen {
 public:
  // Counts the calls to HidePopup, so a test can tell one call from none or several.
  int hidden = 0;
  void UpdateAllQuests() override {}
  void MakeFreeAgain() override {}
  void HidePopup() override { ++hidden; }
  // Registers the object as the current quests screen, which is how the HUD reaches it.
  void OnCreate() override { Current = this; }
};

TEST_F(InGameGUITest, TheTargetsAndQuestsReachTheNoticesAndTheEndPutsTheQuestsAway) {
  Race();
  Load();
  MatchHud* hud = MatchHud::Current.get();
  ASSERT_EQ(hud, &gui());
  EXPECT_TRUE(hud->ShowBonusNotice());
  EXPECT_TRUE(drv::Find("MatchUI/HUD/Notifications/Bonus")->activeSelf());
  EXPECT_TRUE(hud->ShowDailyNotice());
  EXPECT_TRUE(drv::Find("MatchUI/HUD/Notifications/Daily")->activeSelf());
  // Created after Load, so the quests screen is in the running scene when the game-over call looks
  // for it.
  auto* quests = CreateObject("Quests")->AddComponent<QuestsPopup>();
  gui().ShowGameOver(false, 1, 1);
  EXPECT_EQ(quests->hidden, 1);
}

}  // namespace
