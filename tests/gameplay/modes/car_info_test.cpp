// A car's race record: the two ten-second rules that bring an offline bot back into the race.
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

// An offline race under way, one bot held still.
class CarInfoTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    LoadRace(0, 0);
    UntilGrid();
    Tap();
    while (rm()->countingToStart) Frames(1);
    bot_ = CarSpawner::bot_list[0]->car();
    record_ = bot_->GetComponent<CarInfo>();
    // Held still: the bot neither drives nor comes nearer to its gate.
    bot_->canControl = false;
  }
  void Pass(CarInfo* r, int n) {
    for (int i = 0; i < n; ++i)
      rm()->CarInfoEnteredCheckpoint(
          r, rm()->checkPointContainer->GetNextPoint(&r->nextPoint->transform()));
  }
  dm::VehicleController* bot_ = nullptr;
  CarInfo* record_ = nullptr;
};

TEST_F(CarInfoTest, ABotFallenBehindIsBroughtUpToThePlayersPreviousGate) {
  CarInfo* me = playerRecord();
  Pass(me, 3);
  Pass(record_, 1);
  engine().RunFor(10.2);
  EXPECT_EQ(record_->checkPointsPassed, 2);
  EXPECT_EQ(record_->currentPoint.get(), me->prevPoint.get());
  EXPECT_EQ(record_->nextPoint.get(), me->currentPoint.get());
  EXPECT_LT(dm::Vec3::Distance(bot_->transform()->position(),
                               record_->currentPoint->transform().position()),
            6.0f);
}

TEST_F(CarInfoTest, AStuckBotAheadGoesBackToItsOwnRespawnPoint) {
  Pass(record_, 2);
  dm::GameObject* respawn = record_->respawnTransform.get();
  engine().RunFor(10.2);
  EXPECT_EQ(record_->checkPointsPassed, 2);
  EXPECT_EQ(record_->respawnTransform.get(), respawn);
  EXPECT_LT(dm::Vec3::Distance(bot_->transform()->position(), respawn->transform().position()),
            6.0f);
}

}  // namespace
}  // namespace dmtest
