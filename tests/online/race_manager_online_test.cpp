// The online race's start on the master client, in the race's own scene against the real room
// service: no start while a player's car is not ready, one start for everyone once every car
// of the full room is, and the started room closed to anyone new.
#include <gtest/gtest.h>

#include "frontend/hud/InGameGUI.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceManager.h"
#include "online/ButtonReadyOnlineRace.h"
#include "online/RaceHelper.h"
#include "tests/online/online_fixture.h"

namespace {

using dmtest::OnlineTest;
namespace net = dm::net;
namespace Network = dm::Network;

// A car's stream as its owner writes it, standing still, with its ready flag.
std::vector<net::Value> CarPacket(bool ready) {
  dm::StateStream s(true);
  for (int i = 0; i < 5; ++i) s.SendNext(0.0f);
  s.SendNext(dm::Vec3{0, 0.6f, 0});
  s.SendNext(dm::Quat::Identity());
  s.SendNext(dm::Vec3{0, 0, 0});
  s.SendNext(60.0f);
  s.SendNext(60.0f);
  s.SendNext(ready);
  s.SendNext(int32_t(0));
  return s.values();
}

class RaceManagerOnlineTest : public OnlineTest {
 protected:
  static NetworkCarSync* VehicleSceneManagerOwnSync() {
    dm::VehicleController* car = dm::VehicleSceneManager::Get().activePlayerVehicle.get();
    return car ? car->GetComponent<NetworkCarSync>() : nullptr;
  }
  // This client makes a race room of two and stands in its scene as the master; the other
  // player joins with a car of its own.
  void SetUp() override {
    OnlineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(ConnectHere());
    net::RoomOptions options = roomstest::RaceRoom(2, 1);
    ASSERT_TRUE(Network::JoinOrCreateRoom("Match", options));
    ASSERT_TRUE(Run([] { return Network::InRoom(); }));
    const std::string scene = net::GetString(options.props, "Map");
    ASSERT_TRUE(Network::LoadLevel(scene));
    ASSERT_TRUE(Run([] { return RaceManager::instance() && RaceHelper::Instance; }, 10));
    other_ = &AddPeer("Other", "B2");
    ASSERT_NO_FATAL_FAILURE(JoinAsPeer(*other_));
    net::ObjectInfo car;
    carView_ = car.firstViewId = (*other_)->AllocateViewIds(1);
    car.prefab = "Rook";
    car.owner = (*other_)->LocalActor();
    ASSERT_TRUE((*other_)->SendInstantiate(car));
    ASSERT_TRUE(Run([&] { return Network::GetView(carView_) != nullptr; }));
  }
  // Runs while the other player streams its car with the given ready flag.
  bool RunStreaming(bool ready, const std::function<bool()>& done, double seconds) {
    return Run(
        [&] {
          (*other_)->SendStream(carView_, CarPacket(ready));
          return done();
        },
        seconds);
  }
  int Starts() {
    int n = 0;
    for (auto& c : other_->rec.calls) n += c.name == "StartRace";
    return n;
  }
  Peer* other_ = nullptr;
  int carView_ = 0;
};

TEST_F(RaceManagerOnlineTest, TheMasterStartsAFullRoomOnceEveryCarIsReadyAndTheRoomClosesToJoins) {
  RaceManager* rm = RaceManager::instance();
  // The start panel's tap: the HUD comes up, then the car.
  ASSERT_TRUE(InGameGUI::Instance);
  InGameGUI::Instance->StartGame();
  GameModManager::Instance->TapToStarted();
  ASSERT_TRUE(rm->isReady);
  // The tap brings the car; the race's ready toggle makes it ready.
  auto* toggle = engine().FindObjectOfType<ButtonReadyOnlineRace>();
  ASSERT_NE(toggle, nullptr);
  RunStreaming(
      true, [] { return false; }, 0.3);
  NetworkCarSync* own = VehicleSceneManagerOwnSync();
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(own->isReady) << "tapped but not toggled";
  EXPECT_EQ(Starts(), 0);
  // Now the other car is not ready: still no start.
  RunStreaming(
      false, [] { return false; }, 0.3);
  toggle->ToggleReady();
  Frames(2);
  EXPECT_TRUE(own->isReady);
  RunStreaming(
      false, [] { return false; }, 1.0);
  EXPECT_EQ(Starts(), 0);
  EXPECT_FALSE(rm->isStarted);
  EXPECT_FALSE(SessionData::Instance()->isGameStarted);

  ASSERT_TRUE(RunStreaming(
      true, [&] { return Starts() > 0 && SessionData::Instance()->isGameStarted; }, 5));
  RunStreaming(
      true, [] { return false; }, 0.5);
  EXPECT_EQ(Starts(), 1) << "one start a race";
  EXPECT_TRUE(rm->isStarted);
  EXPECT_TRUE(SessionData::Instance()->isGameStarted);
  ASSERT_TRUE(Run([&] {
    const net::Room* r = (*other_)->CurrentRoom();
    return r && !r->open && !r->visible;
  }));

  // Somebody new is turned away by name too.
  Peer& late = AddPeer("Late", "C3");
  ASSERT_TRUE(late->JoinRoom("Match"));
  ASSERT_TRUE(Run([&] { return late.rec.joinFailures > 0 || late->InRoom(); }));
  EXPECT_EQ(late.rec.joinError, net::JoinError::RoomClosed);
}

}  // namespace
