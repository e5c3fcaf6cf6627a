// The match buttons: the start tap and the automatic start, slow motion and the control preset.
#include "frontend/hud/MatchButtons.h"
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

using MatchButtonsTest = dmtest::HudScreen;

// Checks the start panel's tap and automatic start, then the slow-motion and control-preset
// buttons. Each test loads an offline race and steps real time, often under a stopped or slowed
// time scale, because these waits must not depend on game time. The automatic start and a tap lead
// to the same HUD, and only one of them may happen.
TEST_F(MatchButtonsTest, StartsByItselfAfterThreeRealSecondsWithoutAFlyOver) {
  Race();
  Load();
  Time::SetTimeScale(0);  // the wait is real time
  Real(2.9);
  EXPECT_TRUE(Shown("MatchUI/StartPanel"));
  Real(0.2);
  EXPECT_FALSE(Shown("MatchUI/StartPanel"));
  EXPECT_TRUE(Shown("MatchUI/HUD"));
  EXPECT_TRUE(Shown("MatchUI/HUD/ControlButtons"));
}

TEST_F(MatchButtonsTest, StartsByItselfAfterThreeRealSecondsPerFlyOverWaypoint) {
  for (int wps : {1, 2, 4}) {
    SCOPED_TRACE(wps);
    // Read by the scene builder during Load, so it has to be set first. Two waypoints make the
    // wait 6 s, checked at 5.9 s and 6.1 s.
    flyOverWaypoints = wps;
    Race();
    Load();
    Time::SetTimeScale(0.2f);
    Real(3.0 * wps - 0.1);
    EXPECT_TRUE(Shown("MatchUI/StartPanel"));
    Real(0.2);
    EXPECT_FALSE(Shown("MatchUI/StartPanel"));
    EXPECT_TRUE(Shown("MatchUI/HUD"));
    Time::SetTimeScale(1);
  }
}

TEST_F(MatchButtonsTest, ATapStartsAtOnceAndTheAutomaticStartNeverFollows) {
  Race();
  Load();
  ASSERT_TRUE(drv::Tap("MatchUI/StartPanel/BtnStart"));
  EXPECT_TRUE(Shown("MatchUI/HUD"));
  // With the HUD hidden again, a late automatic start would show it within the next 4 s.
  gui().ShowHUD(false);
  Real(4);
  EXPECT_FALSE(Shown("MatchUI/HUD"));  // no second start
}

TEST_F(MatchButtonsTest, SlowMotionRunsFiveRealSecondsOrUntilTappedAgain) {
  Race();
  Load();
  gui().StartGame();
  const std::string btn = "MatchUI/HUD/ControlButtons/BtnSlowMo";
  drv::Find(btn)->SetActive(true);
  ASSERT_TRUE(drv::Tap(btn));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
  Real(4.9);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
  Real(0.2);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  ASSERT_TRUE(drv::Tap(btn));
  Real(1);
  ASSERT_TRUE(drv::Tap(btn));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  // Outlasts the 4 s that the cancelled run still had to go.
  Real(6);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(MatchButtonsTest, ControlPresetCyclesThroughItsLabels) {
  Race();
  Load();
  gui().StartRace();
  const std::string btn = "MatchUI/HUD/ControlButtons/BtnControlType";
  gui().StartGame();
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(drv::Tap(btn));
    seen.push_back(session().currentControlType);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_TRUE(Shown(btn + "/Tilt"));
  EXPECT_FALSE(Shown(btn + "/Buttons"));
}

}  // namespace
