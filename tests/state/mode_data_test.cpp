// A race's star rules: rewards and time limits by stars, built once or taken as authored.
#include "state/ModeData.h"
#include "tests/support/engine_fixture.h"

namespace {

TEST(StarRules, RewardsAndTimesByStars) {
  struct Case {
    int totalReward;
    float timeReq;
    int stars;
    int reward;
    float time;
  };
  const Case cases[] = {
      {100, 120, 1, 20, 9999}, {100, 120, 2, 30, 240},    {100, 120, 3, 50, 120},
      {105, 60, 1, 20, 9999},  {105, 60, 2, 30, 120},     {105, 60, 3, 50, 60},
      {9, 10, 3, 0, 10},       {1000, 45.5f, 2, 300, 91},
  };
  for (auto& c : cases) {
    ModeData m;
    m.totalReward = c.totalReward;
    m.timeReq = c.timeReq;
    EXPECT_EQ(m.GetRewardForStars(c.stars), c.reward) << c.totalReward << " " << c.stars;
    EXPECT_FLOAT_EQ(m.GetTimeForStars(c.stars), c.time) << c.timeReq << " " << c.stars;
  }
}

TEST(StarRules, OtherStarCountsSayWhatWentWrong) {
  dmtest::LogCapture log;
  ModeData m;
  m.totalReward = 140;
  m.timeReq = 80;
  for (int stars : {0, 4, -1}) {
    EXPECT_EQ(m.GetRewardForStars(stars), 140);
    EXPECT_FLOAT_EQ(m.GetTimeForStars(stars), 80);
  }
  EXPECT_TRUE(log.Contains("WTF STARS"));
}

TEST(StarRules, TablesAreBuiltOnceOrTakenAsAuthored) {
  ModeData built;
  EXPECT_EQ(built.GetRewards(), (std::vector<int>{20, 30, 50}));
  EXPECT_EQ(built.GetTimes(), (std::vector<float>{9999, 240, 120}));
  built.totalReward = 1000;  // kept tables do not follow later changes
  EXPECT_EQ(built.GetReward(2), 50);
  EXPECT_EQ(built.GetRewardsCount(), 3);

  ModeData authored;
  authored.rewards = {7, 8};
  authored.times = {300};
  EXPECT_EQ(authored.GetRewards(), (std::vector<int>{7, 8}));
  EXPECT_EQ(authored.GetRewardsCount(), 2);
  EXPECT_FLOAT_EQ(authored.GetTime(0), 300);
  // Past the end of a short authored table: nothing read out of bounds.
  dmtest::LogCapture log;
  EXPECT_EQ(authored.GetReward(2), 0);
  EXPECT_FLOAT_EQ(authored.GetTime(1), 0);
}

}  // namespace
