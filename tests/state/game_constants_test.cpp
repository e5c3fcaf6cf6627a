// The constants' labels and keys as the stored data and the screens know them.
#include "state/GameConstants.h"
#include "tests/support/engine_fixture.h"

namespace {

TEST(GameConstantsTable, LabelsAndKeys) {
  EXPECT_EQ(GameConstants::UnitsWordIDs[1], "mh");
  EXPECT_EQ(GameConstants::UnitsWordIDs[0], "kmh");
  EXPECT_EQ(GameConstants::QualityKeys[3], "ultra");
  EXPECT_EQ(GameConstants::DayilyRewardDayCollected, "DayilyRewardDayCollected");
  EXPECT_FLOAT_EQ(GameConstants::fadedAlpha, 0.43529412f);
  EXPECT_EQ(GameConstants::Format(GameConstants::IsUnlocked, "CAR_BOLT"), "CAR_BOLT_opened");
}

}  // namespace
