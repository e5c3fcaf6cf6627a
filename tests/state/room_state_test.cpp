// The room state the match reads: a copy of the service's room while the client is in one, left
// alone when a caller stood a room in by hand, and empty once the room is left.
#include <gtest/gtest.h>

#include "state/RoomState.h"
#include "tests/support/engine_fixture.h"

namespace {

namespace net = dm::net;

TEST(RoomStateMirror, TakesTheRoomsPropertiesPlayersAndMaster) {
  net::Room room;
  room.name = "Room77";
  room.props = {{"Map", std::string("Race_Circuit")},
                {"Laps", int32_t(3)},
                {"Scale", 1.5f},
                {"Wide", 2.5},
                {"Open", true},
                {"Parts", net::FloatArray{1, 2}},
                {"Nothing", std::monostate{}}};
  for (auto [actor, id] : {std::pair{1, "A1"}, {3, "B2"}, {4, "C3"}}) {
    net::Player p;
    p.actor = actor;
    p.userId = id;
    room.players.push_back(p);
  }
  room.master = 3;
  RoomState s;
  s.MirrorRoom(&room, 3);
  EXPECT_TRUE(s.mirrored());
  EXPECT_EQ(s.name, "Room77");
  EXPECT_EQ(s.GetString("Map"), "Race_Circuit");
  EXPECT_EQ(s.GetInt("Laps"), 3);
  EXPECT_EQ(s.GetInt("Scale"), 1);
  EXPECT_EQ(std::get<float>(s.properties.at("Wide")), 2.5f);
  EXPECT_EQ(s.GetInt("Open"), 1);
  EXPECT_FALSE(s.properties.count("Parts")) << "no room property of the game is an array";
  EXPECT_FALSE(s.properties.count("Nothing"));
  EXPECT_EQ(s.players, (std::vector<std::string>{"A1", "B2", "C3"}));
  EXPECT_EQ(s.localPlayer, "B2");
  EXPECT_TRUE(s.isMasterClient);
  s.MirrorRoom(&room, 4);
  EXPECT_FALSE(s.isMasterClient);
  EXPECT_EQ(s.localPlayer, "C3");
  s.MirrorRoom(nullptr, 4);
  EXPECT_FALSE(s.mirrored());
  EXPECT_TRUE(s.players.empty());
  EXPECT_TRUE(s.properties.empty());
}

class RoomStateTest : public dmtest::EngineTest {};

TEST_F(RoomStateTest, OutsideARoomAHandMadeStateStandsAndAMirroredOneEmpties) {
  RoomState::Current().properties = {{"Mode", std::string("RACE")}};
  RoomState::Current().isMasterClient = true;
  EXPECT_EQ(RoomState::Current().GetString("Mode"), "RACE");
  EXPECT_TRUE(RoomState::Current().isMasterClient);
  // A copy of a room this client is no longer in goes at the next look.
  net::Room room;
  room.name = "Gone";
  RoomState::Current().MirrorRoom(&room, 1);
  EXPECT_TRUE(RoomState::Current().name.empty());
  EXPECT_FALSE(RoomState::Current().mirrored());
  RoomState::Current().Clear();
}

}  // namespace
