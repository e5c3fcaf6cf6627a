// The results sequence: its popups and waits in real time, the goal rows by stars, the trick
// rows, the experience bar level by level, the cash card and the automatic respawn.
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

// The paths follow the order of the show: Completed after a win or Crashed after a loss, and then
// GameOver, whose Buttons come last.
const std::string kDone = "MatchUI/Results/PopupCompleted";
const std::string kCrashed = "MatchUI/Results/PopupCrashed";
const std::string kScreen = "MatchUI/Results/PopupGameOver";
const std::string kButtons = "MatchUI/Results/PopupGameOver/Buttons";

class GameOverPanelTest : public dmtest::HudScreen {
 protected:
  void SetUp() override {
    HudScreen::SetUp();
    // The mode and the race are chosen before Load, whereas the limits, rewards and time are
    // written after StartGame so that the start cannot replace them.
    session().MultiplayerMode = false;
    session().singleMode = SessionData::SingleMode::Race;
    session().currentStage = 0;
    session().currentRace = 0;
    Load();
    gui().StartGame();
    // What the start panel and the race manager booked.
    session().timeReqs = {9999, 300, 150};
    // Index 0 belongs to one star and index 2 to three, the reverse of the goal rows, which run
    // from three stars down.
    session().rewards = {100, 200, 300};
    session().expRewards = {100, 200, 300};
    session().timeSinceStart = 65.25f;
    session().isGameOn = true;
  }
  // Rows count from 0 but their nodes from 1, so Goal(0, "Reward") ends in "Goals/Goal1/Reward".
  // An empty part gives the row itself.
  std::string Goal(int row, const std::string& part) {
    return kDone + "/Goals/Goal" + std::to_string(row + 1) + "/" + part;
  }
};

TEST_F(GameOverPanelTest, AWinRunsItsPopupsInRealTimeWhateverTheTimeScale) {
  // At scale 0 game time stands still, so a wait measured in it would never end and the popups
  // would not come.
  Time::SetTimeScale(0);
  gui().ShowGameOver(true, 3, 0);
  EXPECT_FALSE(session().isGameOn);
  EXPECT_FALSE(Shown("MatchUI/HUD"));
  // The checks sit on both sides of each wait. The popup due at about 1 s is looked for at 0.9 and
  // 1.1, and its closing at 4.0 and 4.2.
  Real(0.9);
  EXPECT_EQ(Played("UI_finish"), 1);
  EXPECT_FALSE(Shown(kDone));
  Real(0.2);
  EXPECT_TRUE(Shown(kDone));
  EXPECT_EQ(TextAt(kDone + "/LevelInfo"), "LEVEL 1");
  // 65.25 seconds read as minutes, seconds and hundredths.
  EXPECT_EQ(TextAt(kDone + "/YourTime"), "YOUR TIME 01:05:25");
  Real(2.9);
  EXPECT_TRUE(Shown(kDone));
  EXPECT_FALSE(Shown(kScreen));
  Real(0.2);
  EXPECT_FALSE(Shown(kDone));
  EXPECT_TRUE(Shown(kScreen));
  EXPECT_EQ(Time::timeScale(), 1);  // the show runs at normal speed
  // One bar run (1 s), then 2 s to the cash card, 1 s more to the buttons.
  Real(3.8);
  EXPECT_FALSE(Shown(kButtons));
  EXPECT_TRUE(Shown("MatchUI/Results/PopupGameOver/CashCard"));
  Real(0.4);
  EXPECT_TRUE(Shown(kButtons));
  EXPECT_EQ(Played("UI_counting"), 1);
}

TEST_F(GameOverPanelTest, WhatIsBankedAfterTheGameOverSaveIsStoredToo) {
  GameHooks::isMatchRunning = [] { return true; };  // the wallet stores nothing by itself
  CurrencyManager::Instance()->AddCoins(1000);
  gui().ShowGameOver(true, 1, 0);
  // Coins that come in after the game-over save (the running combo the results bank).
  CurrencyManager::Instance()->AddCoins(77);
  // Read after the late 77 coins, so the comparison at the end fails if just the first save
  // reached the store.
  int money = GameData::Money();
  Real(4.2);
  ASSERT_TRUE(Shown(kScreen));
  // Dropping the record in memory means that Load can bring back nothing but what was really
  // stored.
  GameData::ResetInstance();
  GameData::Load();
  EXPECT_EQ(GameData::Money(), money);
}

TEST_F(GameOverPanelTest, GoalRowsShowOnlyTheNewlyEarnedRewards) {
  // The row reached shows the sum for the stars won this time: 2 after 0 pays 100 + 200 = 300,
  // while 3 after 2 pays 300 alone. With 3 after 3 the sum is 0 and its block is hidden. Rows
  // below the one reached hide their blocks, and rows above keep theirs.
  struct Case {
    int stars, oldStars;
    // Rows top to bottom are three, two and one star.
    bool block[3];
    std::string reward[3];
    int selector;  // row index, -1 hidden
  } cases[] = {
      {2, 0, {true, true, false}, {"300", "300", "100"}, 1},
      {3, 2, {true, false, false}, {"300", "200", "100"}, 0},
      {3, 3, {false, false, false}, {"0", "200", "100"}, 0},
      {1, 0, {true, true, true}, {"300", "200", "100"}, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stars) + " after " + std::to_string(c.oldStars));
    // The panel is called directly, with no waits, and is reused from case to case. Each call must
    // therefore clear the last one: the final case has to hide two stars that the case before it
    // lit.
    gui().gameOverPanel->SetOfflineRaceCompleted(c.stars, c.oldStars);
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(drv::Find(Goal(row, "Reward"))->activeSelf(), c.block[row]) << row;
      EXPECT_EQ(TextAt(Goal(row, "Reward/Coins")), c.reward[row]) << row;
    }
    GameObject* sel = drv::Find(kDone + "/Goals/GoalSelector");
    ASSERT_TRUE(sel->activeSelf());
    EXPECT_EQ(sel->transform().position(), drv::Find(Goal(c.selector, ""))->transform().position());
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(drv::Find(kDone + "/Star" + std::to_string(i + 1))->activeSelf(), i < c.stars);
  }
  // The limits are stored from one star to three, so the top row reads the last entry, 150 s, and
  // the middle row reads 300 s.
  EXPECT_EQ(TextAt(Goal(0, "Info")), "02:30:00");  // three stars: the best limit
  EXPECT_EQ(TextAt(Goal(1, "Info")), "05:00:00");
}

TEST_F(GameOverPanelTest, TrickRowsShowOnlyWhatWasEarnedAndTheExperienceBeforeIsNeverNegative) {
  GameData::SetTotalExp(50);
  session().oldExp = 0;
  session().oldLevel = GameData::Level();
  // A source that earned nothing gets no row, as Air and Goal show below. Drift's 40 and the
  // targets' 30 make up the 70 gained, more than the total of 50.
  session().expAir = 0;
  session().expDrift = 40;
  session().expCrush = 0;
  session().currentTargetsRewards = 30;
  session().currentExpReward = 0;
  session().currentCoinReward = 500;
  gui().ShowGameOver(true, 1, 0);
  Real(4.2);
  ASSERT_TRUE(Shown(kScreen));
  const std::string t = kScreen + "/Tricks/";
  EXPECT_FALSE(Shown(t + "Air"));
  EXPECT_TRUE(Shown(t + "Drift"));
  EXPECT_EQ(TextAt(t + "Drift/Amount"), "40");
  EXPECT_TRUE(Shown(t + "Bonus"));
  EXPECT_FALSE(Shown(t + "Goal"));
  EXPECT_EQ(TextAt(kScreen + "/Experience/Amount"), "0");  // 50 - 70 held at 0
  EXPECT_EQ(TextAt(kScreen + "/Experience/Plus"), "+70");
  Real(3.5);
  // 500 + 40: the 30 from the targets count as experience but not as cash.
  EXPECT_EQ(TextAt(kScreen + "/CashCard/Amount"), "540");  // coins + tricks
  EXPECT_EQ(TextAt(kScreen + "/CashCard/AmountX2"), "1080");
}

TEST_F(GameOverPanelTest, AMatchThatCrossedTwoLevelsRunsTheBarThreeTimes) {
  session().oldExp = 500;
  session().oldLevel = GameData::LevelForExp(500);
  // The bar runs from 500 to 1000, from 1000 to 3000 and from 3000 to 3010, with a level card
  // after each of the first two runs.
  float after = 3010;  // level 1 ends at 1000 and level 2 at 3000
  GameData::SetTotalExp(static_cast<int>(after));
  // Stops the test here if the level limits change, since the waits below are counted for exactly
  // two level-ups.
  ASSERT_EQ(GameData::Level(), session().oldLevel + 2);
  session().currentExpReward = static_cast<int>(after) - 500;
  gui().ShowGameOver(true, 1, 0);
  Real(4.2);
  const std::string bar = kScreen + "/Experience/Bar";
  EXPECT_EQ(TextAt(kScreen + "/Experience/LevelCurrent"), std::to_string(session().oldLevel));
  Real(1.0);
  // Caught at the end of the first run, while the card is up and before the bar starts again for
  // the next level.
  EXPECT_NEAR(drv::Fill(bar), 1.0f, 1e-4);
  EXPECT_TRUE(Shown(kScreen + "/LevelCard"));
  EXPECT_EQ(TextAt(kScreen + "/LevelCard/Level"), std::to_string(session().oldLevel + 1));
  Real(3.9);  // the second run and its card, then the last run
  EXPECT_EQ(Played("UI_levelup"), 2);
  EXPECT_EQ(Played("UI_counting"), 3);
  EXPECT_EQ(TextAt(kScreen + "/Experience/LevelCurrent"), std::to_string(GameData::Level()));
  EXPECT_NEAR(drv::Fill(bar), GameData::CurrentLevelExp() / GameData::ExpForNextLevel(), 1e-3);
  EXPECT_FALSE(Shown(kButtons));
  Real(3.0);
  EXPECT_TRUE(Shown(kButtons));
}

// The crash popup comes almost at once, without the 1 s wait of a win, and stays for about 3 s. No
// cash step follows, so the buttons are up about 2 s after the results open.
TEST_F(GameOverPanelTest, ALossThatEndsTheMatchShowsTheCrashThenTheResultsWithoutCash) {
  gui().ShowGameOver(false, 1, 1);
  Real(0.15);
  EXPECT_EQ(Played("UI_lose"), 1);
  EXPECT_TRUE(Shown(kCrashed));
  Real(3.0);
  EXPECT_FALSE(Shown(kCrashed));
  EXPECT_TRUE(Shown(kScreen));
  Real(2.1);  // one bar run, then 1 s
  EXPECT_TRUE(Shown(kButtons));
  EXPECT_FALSE(Shown(kScreen + "/CashCard"));
}

TEST_F(GameOverPanelTest, AFreeRideWreckRespawnsWithoutResultsAndWaitsLongerInSlowMotion) {
  for (float scale : {1.0f, 0.2f}) {
    SCOPED_TRACE(scale);
    session().singleMode = SessionData::SingleMode::Freeride;
    Time::SetTimeScale(scale);
    gui().ShowGameOver(false, 1, 1);
    // Both waits are in real seconds; the slow-motion one is 3 s longer.
    float stay = scale == 1 ? 2.5f : 5.5f;
    Real(stay - 0.1);
    EXPECT_TRUE(Shown(kCrashed));
    EXPECT_FALSE(gui().isSplashOn);
    Real(0.2);
    EXPECT_FALSE(Shown(kCrashed));
    EXPECT_TRUE(gui().isSplashOn);  // the restart's respawn splash
    EXPECT_TRUE(session().isGameOn);
    // Longer than a crash popup takes to lead to the results, so a results screen that was merely
    // late would be caught.
    Real(6);
    EXPECT_FALSE(Shown(kScreen));
  }
}

TEST_F(GameOverPanelTest, TheDoubledCashIsPaidOnceAndTheCardShowsIt) {
  // The device is put online and the ads are started before the results open, because the test
  // needs BtnX2 to be offered.
  dm::Settings::Set("device.internet", "lan");
  dm::Ads::Initialize(nullptr);
  session().currentCoinReward = 200;
  session().expAir = 30;
  session().expDrift = 20;
  session().expCrush = 10;
  gui().ShowGameOver(true, 1, 0);
  Real(8.5);
  ASSERT_TRUE(Shown(kButtons));
  const std::string card = "MatchUI/Results/PopupGameOver/CashCard";
  // 200 coins plus 30, 20 and 10 for the tricks.
  EXPECT_EQ(TextAt(card + "/Amount"), "260");
  ASSERT_TRUE(Shown(card + "/BtnX2"));
  // Taken just before the tap, so the difference is the bonus alone: the doubling adds another
  // 260, not the 520 on the card.
  int before = CurrencyManager::Instance()->coins;

  ASSERT_TRUE(dm::ui::driver::Tap(card + "/BtnX2"));
  Real(0.5);
  EXPECT_EQ(CurrencyManager::Instance()->coins, before + 260);
  EXPECT_FALSE(Shown(card + "/BtnX2")) << "the doubling is offered once";
  EXPECT_EQ(TextAt(card + "/Amount"), "520");
  GameOverPanel& panel = *gui().gameOverPanel;
  EXPECT_EQ(panel.cashGlow->color, panel.cashGlowColor);
  // The driver reports false because the button is hidden. The purse is checked again half a
  // second later in case a second payment came late.
  EXPECT_FALSE(dm::ui::driver::Tap(card + "/BtnX2"));
  Real(0.5);
  EXPECT_EQ(CurrencyManager::Instance()->coins, before + 260);
}

}  // namespace
