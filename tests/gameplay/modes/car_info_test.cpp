// A car's race record: the two ten-second rules that bring an offline bot back into the race, and
// the leader's crown on the plates over the bots.
#include "gameplay/car/CarHealth.h"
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

TEST_F(CarInfoTest, TheBotInFirstPlaceWearsTheCrownOverItsCar) {
  auto crown = [](dm::VehicleController* car) {
    CarHealth* h = car->GetComponent<CarHealth>();
    dm::Transform* mark =
        h && h->BotCanvas ? h->BotCanvas->transform().Find("Plate/Leader") : nullptr;
    return mark && mark->gameObject()->activeSelf();
  };
  std::vector<dm::VehicleController*> bots;
  for (auto& ai : CarSpawner::bot_list) bots.push_back(ai->car());
  ASSERT_EQ(bots.size(), 3u);
  for (dm::VehicleController* b : bots) ASSERT_TRUE(b->GetComponent<CarHealth>()->BotCanvas);
  Pass(record_, 2);
  Frames(1);
  EXPECT_EQ(rm()->GetCurrentPosition(record_), 1);
  for (dm::VehicleController* b : bots) EXPECT_EQ(crown(b), b == bot_) << b->gameObject()->name;
  // The player takes the lead: no bot wears it.
  Pass(playerRecord(), 3);
  Frames(1);
  for (dm::VehicleController* b : bots) EXPECT_FALSE(crown(b)) << b->gameObject()->name;
}

}  // namespace
}  // namespace dmtest
