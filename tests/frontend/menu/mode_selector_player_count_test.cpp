// The mode page's count of players on the room service, with a service in the test's process.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "frontend/menu/ModeSelector.h"
#include "platform/network.h"
#include "tests/frontend/menu/menu_fixture.h"
#include "tests/server/rooms_harness.h"

namespace {

namespace drv = dm::ui::driver;

// The probe connects, reads the count and leaves the service again unless the online panel
// is open.
class PlayerCountTest : public dmtest::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    rooms = std::make_unique<roomstest::Harness>();
    dm::Settings::Set("net.server", "127.0.0.1:" + std::to_string(rooms->port()));
  }
  void TearDown() override {
    dm::Network::Disconnect();
    MenuTest::TearDown();
    rooms.reset();
  }
  bool Run(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until && !done()) {
      engine().Step();
      rooms->PumpOnce();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  std::unique_ptr<roomstest::Harness> rooms;
};

TEST_F(PlayerCountTest, TheCountShowsOnceTheServiceAnswersAndTheProbeLeavesItAgain) {
  OpenMenu();
  ASSERT_TRUE(Tap("UI/MainPage/BtnPlay"));
  EXPECT_FALSE(Visible("UI/ModePage/InfoOnline"));  // hidden until the count arrives
  ASSERT_TRUE(Run([] { return Visible("UI/ModePage/InfoOnline"); }));
  EXPECT_EQ(drv::Text("UI/ModePage/InfoOnline"), "Players online 1");
  EXPECT_EQ(ModeSelector::Instance->onlinePlayers, 1);
  EXPECT_FALSE(dm::Network::IsConnected());
}

TEST_F(PlayerCountTest, WithTheOnlinePanelOpenTheConnectionStays) {
  Session().lastMenuState = SessionData::LastMenuState::Online;
  OpenMenu();
  ASSERT_TRUE(Run([] { return ModeSelector::Instance->onlinePlayers > 0; }));
  EXPECT_TRUE(Visible("UI/Online"));
  EXPECT_TRUE(dm::Network::IsConnected());
}

}  // namespace
