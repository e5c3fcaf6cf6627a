// Brake calipers show only from graphics quality 2 up.
#include "gameplay/car/BrakeCaliper.h"
#include "state/GameData.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

class BrakeCaliperTest : public EngineTest {};

TEST_F(BrakeCaliperTest, HiddenAtQualityOneOrLess) {
  // BrakeCaliper switches off the very object it sits on, so each quality gets a fresh caliper.
  // Quality is set before the component is added, and one frame runs before the check.
  for (auto [quality, shown] : {std::pair{0, false}, {1, false}, {2, true}}) {
    SCOPED_TRACE(quality);
    GameData::SetGraphicQuality(quality);
    dm::GameObject* caliper = dm::CreateObject("Caliper");
    caliper->AddComponent<BrakeCaliper>();
    Frames(1);
    EXPECT_EQ(caliper->activeSelf(), shown);
  }
}

}  // namespace
}  // namespace dmtest
