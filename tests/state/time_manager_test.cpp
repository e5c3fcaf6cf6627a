// The time source: made on first use on a persistent object, set within the call from the
// device's clock, and unset again in every new run.
#include <chrono>

#include "state/GameHooks.h"
#include "state/TimeManager.h"
#include "tests/state/state_fixture.h"

namespace {

using dmtest::StateTest;
using TimeManagerTest = StateTest;

TEST_F(TimeManagerTest, SettingTheTimeSourceTakesTheDeviceClockWithinTheCall) {
  auto t0 = *dm::WallClock::Parse("2031-01-02 03:04:05");
  dm::WallClock::SetFixed(t0);
  TimeManager* tm = TimeManager::Instance();
  ASSERT_TRUE(tm);
  EXPECT_EQ(TimeManager::Instance(), tm);
  EXPECT_EQ(tm->gameObject()->name, "TimeManager");
  EXPECT_TRUE(tm->gameObject()->persistent());
  EXPECT_FALSE(tm->serverTimeSet);

  std::vector<bool> popup;
  GameHooks::showConnectingPopup = [&](bool show) {
    popup.push_back(show);
    return true;
  };
  dm::WallClock::Advance(std::chrono::seconds(60));
  int succeeded = 0, failed = 0;
  tm->GetUtcTimeAsync([&] { ++succeeded; }, [&] { ++failed; });
  EXPECT_EQ(succeeded, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(tm->serverTimeSet);
  EXPECT_EQ(TimeManager::utcStartTime, t0 + std::chrono::seconds(60));
  EXPECT_EQ(popup, (std::vector<bool>{true, false})) << "shown and hidden within the call";
  // The source runs on with the game's real time since it was set, not since the start.
  Frames(150);  // 2.5 s
  auto since = tm->UtcNow() - TimeManager::utcStartTime;
  EXPECT_NEAR(std::chrono::duration<double>(since).count(), 2.5, 0.02);
  // Without a popup hub the call skips the popup.
  GameHooks::showConnectingPopup = nullptr;
  tm->GetUtcTimeAsync([&] { ++succeeded; }, nullptr);
  EXPECT_EQ(succeeded, 2);
}

TEST_F(TimeManagerTest, ANewRunStartsWithTheSourceUnset) {
  TimeManager::Instance()->GetUtcTimeAsync(nullptr, nullptr);
  engine_.reset();
  engine_ = std::make_unique<dm::Engine>();
  EXPECT_FALSE(TimeManager::instance);
  EXPECT_FALSE(TimeManager::Instance()->serverTimeSet);
}

}  // namespace
