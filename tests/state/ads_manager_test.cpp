// Rewarded videos: the reward only for a watched video of its own request, the failure popups
// otherwise, and each request reported.
#include "platform/ads.h"
#include "platform/analytics.h"
#include "state/AdsManager.h"
#include "tests/state/state_fixture.h"

namespace {

// The popups the rewarded-video paths open, as the popup hub would show them.
struct AdsManagerTest : dmtest::StateTest {
  std::vector<std::string> popups;
  void SetUp() override {
    StateTest::SetUp();
    GameData::Load();
    GameHooks::openFailurePopup = [this](const std::string& key) {
      popups.push_back(key);
      return true;
    };
    GameHooks::openNoInternetPopup = [this] {
      popups.push_back("no_internet");
      return true;
    };
  }
};

TEST_F(AdsManagerTest, RewardedVideoPaths) {
  struct Case {
    const char* what;
    const char* internet;
    const char* available;
    const char* watched;
    int rewards;
    std::vector<std::string> popups;
    size_t events;
  };
  const std::vector<Case> cases = {
      {"watched", "lan", "1", "1", 1, {}, 1},
      {"offline", "none", "1", "1", 0, {"no_internet"}, 0},
      {"no video", "carrier", "0", "1", 0, {"no_available_ads"}, 1},
      {"not watched", "lan", "1", "0", 0, {"reward_not_received"}, 1},
  };
  dm::Ads::Initialize(nullptr);
  for (auto& c : cases) {
    popups.clear();
    dm::Analytics::Reset();
    dm::Settings::Set("device.internet", c.internet);
    dm::Settings::Set("ads.available", c.available);
    dm::Settings::Set("ads.watched", c.watched);
    int rewards = 0;
    AdsManager::ShowRewarded([&] { ++rewards; }, AdsManager::Repair);
    EXPECT_EQ(rewards, c.rewards) << c.what;
    EXPECT_EQ(popups, c.popups) << c.what;
    EXPECT_EQ(Events("ADRewardedWatched").size(), c.events) << c.what;
    if (c.events) {
      EXPECT_EQ(Events("ADRewardedWatched")[0], R"({"Repair":""})");
    }
    EXPECT_FALSE(AdsManager::OnRewardedVideoShown) << c.what << ": no reward left pending";
  }
}

TEST_F(AdsManagerTest, AVideoPaysItsOwnRequestOnce) {
  dm::Ads::Initialize(nullptr);
  dm::Settings::Set("ads.delay", "2");
  int first = 0, second = 0;
  AdsManager::ShowRewarded([&] { ++first; }, AdsManager::LockItem);
  EXPECT_TRUE(dm::Ads::IsShowing());
  // A second request while the first video shows gets no video and cannot take its reward.
  AdsManager::ShowRewarded([&] { ++second; }, AdsManager::FreemoneyOffer);
  EXPECT_EQ(popups, std::vector<std::string>{"no_available_ads"});
  dm::Time::SetTimeScale(0);  // the video runs in real time, paused or not
  engine().RunFor(3);
  for (int i = 0; i < 200; ++i) engine().Step();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(dm::Ads::IsShowing());
  EXPECT_EQ(Events("ADRewardedWatched").size(), 2u);
}

}  // namespace
