// The pre-match panel: the race's goal rows and limits, the stars already earned, the derby's
// bot count and the online race's prize shares.
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

using PlayStartPanelTest = dmtest::HudScreen;

TEST_F(PlayStartPanelTest, FirstFrameShowsTheStartPanelWithTheRaceLimits) {
  Race(0, 0);  // time limit 150 s
  Load();
  EXPECT_FALSE(Shown("MatchUI/HUD"));
  EXPECT_TRUE(Shown("MatchUI/StartPanel"));
  EXPECT_FALSE(Shown("MatchUI/HUD/ControlButtons/BtnReset"));
  // Limits run loosest first, from the one-star row to the three-star row: 150 s earns three
  // stars, twice that earns two, and 9999 leaves the first row practically open.
  EXPECT_EQ(session().timeReqs, (std::vector<float>{9999, 300, 150}));
  auto& entry = GameData::ModesData().modes[0].stages[0].modesDatas[0];
  EXPECT_EQ(session().rewards, entry.GetRewards());
  EXPECT_EQ(session().expRewards, session().rewards);
  // The one-star row shows three times the best limit, never 9999 s.
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Race/Goal1/Info"), "07:30");
  // With the 150 s limit the three rows read 450, 300 and 150 s, so the first row's text differs
  // from the 9999 held in the session.
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Race/Goal2/Info"), "05:00");
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Race/Goal3/Info"), "02:30");
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Race/Goal3/Reward/Coins"),
            std::to_string(session().rewards[2]));
  EXPECT_TRUE(Shown("MatchUI/StartPanel/Titles/Race"));
  EXPECT_FALSE(Shown("MatchUI/StartPanel/Titles/Derby"));
}

TEST_F(PlayStartPanelTest, StarsAlreadyEarnedMarkTheirRowsCompletedWithoutRewards) {
  struct Case {
    float best;
    int completed;
  } cases[] = {{100, 3}, {200, 2}, {400, 1}, {9999, 0}};  // limits 9999, 300 and 150 s
  // A best time of 200 s beats 9999 and 300 but not 150, so two rows are completed. The stored
  // 9999 equals the first limit and must complete nothing, so that comparison has to be strict.
  for (auto& c : cases) {
    SCOPED_TRACE(c.best);
    // The record goes in before the load because the rows are checked straight after it, with no
    // later refresh.
    GameData::SavedValues().GetRace(0, 0, 0).time = c.best;
    Race(0, 0);
    Load();
    for (int i = 0; i < 3; ++i) {
      std::string row = "MatchUI/StartPanel/GoalsOffline/Race/Goal" + std::to_string(i + 1);
      EXPECT_EQ(drv::Find(row + "/Completed")->activeSelf(), i < c.completed) << i;
      EXPECT_EQ(drv::Find(row + "/Reward")->activeSelf(), i >= c.completed) << i;
    }
  }
}

TEST_F(PlayStartPanelTest, TheSessionCopiesTheRaceTablesAndLeavesTheCatalogueAlone) {
  Race(0, 0);
  Load();
  auto& entry = GameData::ModesData().modes[0].stages[0].modesDatas[0];
  // A copy by value, while entry refers to the catalogue itself, so a write that leaked through
  // the session would show as a difference.
  std::vector<int> before = entry.GetRewards();
  session().rewards[0] = 123456;
  EXPECT_EQ(entry.GetRewards(), before);
}

TEST_F(PlayStartPanelTest, ARaceTheCatalogueDoesNotHoldIsToldAndNeverStarts) {
  // The last match's tables are still in the session.
  Race(0, 0);
  Load();
  // Without this check the empty tables expected below could pass simply because nothing had ever
  // filled them.
  ASSERT_FALSE(session().rewards.empty());
  Log::SetEnabled(false);  // as the game runs
  dmtest::LogCapture log;
  Race(0, 7);
  Load();
  // The alert is counted although logging is switched off, so the refusal must be reported by a
  // route that the switch does not silence.
  EXPECT_EQ(log.CountAlerts(), 1u);
  EXPECT_TRUE(log.Contains("0/7")) << "the message names the stage and race";
  // Nothing is left to pay from.
  EXPECT_TRUE(session().timeReqs.empty());
  EXPECT_TRUE(session().rewards.empty());
  EXPECT_TRUE(session().expRewards.empty());
  // Neither the player's tap nor the automatic start takes the match past the panel.
  ASSERT_TRUE(drv::Tap("MatchUI/StartPanel/BtnStart"));
  Real(4);
  EXPECT_TRUE(Shown("MatchUI/StartPanel"));
  EXPECT_FALSE(Shown("MatchUI/HUD"));
  // Still one alert: neither the tap nor the wait reports the refusal a second time.
  EXPECT_EQ(log.CountAlerts(), 1u);
  // A race the catalogue holds starts again.
  Race(0, 1);
  // A refused race must not leave the panel blocked for the next valid one.
  Load();
  ASSERT_TRUE(drv::Tap("MatchUI/StartPanel/BtnStart"));
  EXPECT_TRUE(Shown("MatchUI/HUD"));
}

TEST_F(PlayStartPanelTest, DerbyBotCountStaysBetweenOneAndSevenAndReachesTheSession) {
  session().singleMode = SessionData::SingleMode::Derby;
  session().currentStage = 0;
  session().currentRace = 0;
  // Deliberately not 2, so the checks below prove that loading replaces the session's old count
  // with the panel's own starting value.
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
  // The button is hidden at one bot, so its handler is called directly to test the lower bound
  // itself and not only the hiding.
  p.BtnMinus();
  EXPECT_EQ(session().botsCount, 1);
  // Six presses lead from 1 to 7; the last two push against the upper bound.
  for (int i = 0; i < 8; ++i) p.BtnPlus();
  EXPECT_EQ(session().botsCount, 7);
  EXPECT_FALSE(Shown(plus));
  EXPECT_TRUE(Shown(minus));
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Derby/BotsCount"), "7");
  EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOffline/Derby/CoinReward"), "300");
}

TEST_F(PlayStartPanelTest, OnlineRacePrizeSharesComeFromTheBank) {
  struct Case {
    int bank;
    std::vector<int> shares;
  } cases[] = {{600, {300, 180, 120}}, {250, {125, 75, 50}}, {0, {0, 0, 0}}};
  // The shares are 50, 30 and 20 percent of the bank: 250 gives 125, 75 and 50. An empty bank
  // still yields three entries, all zero, so the first row has a value to show.
  for (auto& c : cases) {
    session().MultiplayerMode = true;
    session().multiMode = SessionData::MultiMode::Race;
    session().currentBank = c.bank;
    Load();
    EXPECT_EQ(session().rewards, c.shares) << c.bank;
    EXPECT_EQ(session().expRewards, c.shares) << c.bank;
    EXPECT_EQ(TextAt("MatchUI/StartPanel/GoalsOnline/Race/Goal1/Reward/Coins"),
              std::to_string(c.shares[0]));
  }
}

}  // namespace
