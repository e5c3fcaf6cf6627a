// Whole races on the real maps, the player on autopilot among the bots.
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

// Drives the player's car by AI through a circuit and a sprint, then checks the recorded laps and
// gates. UntilGrid comes first because Autopilot takes its waypoints from the race manager's
// current settings.
class RaceRunTest : public RaceTest {};

TEST_F(RaceRunTest, CircuitRunsThreeLapsToTheFinish) {
  LoadRace(0, 0);
  UntilGrid();
  Autopilot();
  Tap();
  // The budget is 400 seconds of engine time, not wall time.
  ASSERT_TRUE(RunUntilFinished(400));
  CarInfo* me = playerRecord();
  EXPECT_EQ(me->lapsPassed, 3);
  EXPECT_EQ(me->checkPointsPassed, 3 * rm()->checkPointContainer->GateCount());
  std::printf("circuit: %.2f s, stars %d\n", me->timerSinceStartRace, rm()->stars);
}

TEST_F(RaceRunTest, SprintFinishesAtItsLastGate) {
  LoadRace(0, 1);
  UntilGrid();
  Autopilot();
  Tap();
  ASSERT_TRUE(RunUntilFinished(300));
  CarInfo* me = playerRecord();
  EXPECT_EQ(me->lapsPassed, 1);
  // One below the gate total: with five gates, the sprint's record must read 4.
  EXPECT_EQ(me->checkPointsPassed, rm()->checkPointContainer->GateCount() - 1);
  std::printf("sprint: %.2f s, stars %d\n", me->timerSinceStartRace, rm()->stars);
}

}  // namespace
}  // namespace dmtest
