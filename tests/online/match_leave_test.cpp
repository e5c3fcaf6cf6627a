// The match menu's way out of an online match: the room is left and the service disconnected,
// so the others see the player go at once instead of after a timeout.
#include <gtest/gtest.h>

#include "frontend/hud/InGameGUI.h"
#include "tests/online/online_fixture.h"

namespace {

using dmtest::OnlineTest;
namespace Network = dm::Network;

class MatchLeaveTest : public OnlineTest {};

TEST_F(MatchLeaveTest, TheMenuButtonLeavesTheRoomAndTheServiceAndTheOthersSeeItAtOnce) {
  Peer& other = AddPeer("Other", "B2");
  ASSERT_NO_FATAL_FAILURE(JoinRoomOf(other, roomstest::RaceRoom(4)));
  ASSERT_TRUE(
      Run([&] { return other->CurrentRoom() && other->CurrentRoom()->playerCount() == 2; }));
  InGameGUI* gui = dm::CreateObject("MatchUI")->AddComponent<InGameGUI>();
  dm::Time::SetTimeScale(0.2f);
  gui->ButtonMenu();
  EXPECT_FALSE(Network::InRoom());
  EXPECT_EQ(SessionData::Instance()->lastMenuState, SessionData::LastMenuState::Online);
  EXPECT_EQ(dm::Time::timeScale(), 1.0f);
  ASSERT_TRUE(Run([&] { return other->CurrentRoom()->playerCount() == 1; }, 2));
  EXPECT_TRUE(Run([] { return !Network::IsConnected(); }, 2));
}

}  // namespace
