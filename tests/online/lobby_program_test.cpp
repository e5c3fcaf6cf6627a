// Two games meet through the room service's program: each its own process with the menu's
// online page, one making a room with the wizard, the other finding it in the lobby, adding
// the first as a friend by user id and joining it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "online/FriendItem.h"
#include "online/MapItemOnline.h"
#include "online/RoomItem.h"
#include "state/RoomState.h"
#include "tests/online/lobby_fixture.h"
#include "tests/server/child_process.h"

using namespace lobbytest;
namespace net = dm::net;
namespace Network = dm::Network;

namespace {

const char* kPeerPortVariable = "DM_LOBBY_PEER_PORT";

std::string ThisProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

// What a line "peer: <key> <value>" of the other game says.
std::string Said(roomstest::ChildProcess& peer, const std::string& key) {
  std::string needle = "peer: " + key + " ";
  std::string line = peer.WaitForLine(needle, 0.01);
  auto at = line.find(needle);
  return at == std::string::npos ? "" : line.substr(at + needle.size());
}

// The other game: started by the test below with the service's port, it plays its part and
// says what it did. Not a test of its own.
class LobbyPeer : public LobbyScene {};

TEST_F(LobbyPeer, DISABLED_MakesARoomWithTheWizardAndWaitsForAPlayer) {
  const char* port = std::getenv(kPeerPortVariable);
  if (!port) GTEST_SKIP() << "run by LobbyProgram with a service's port";
  dm::Settings::Set("net.server", std::string("127.0.0.1:") + port);
  dm::Settings::Set("device.id", "FEEDBEEF-peer");
  GameData::SetPlayerName("Peer");
  EnterLobby();
  std::cout << "peer: user id " << GameData::UserID() << std::endl;
  ASSERT_TRUE(Tap(kLobby + "/BtnCreateNew"));
  ASSERT_TRUE(Tap(kPage + "/ChooseMode/ModeRace"));
  ASSERT_FALSE(m().maps.empty());
  ASSERT_TRUE(TapObject(m().maps[0]->gameObject()));
  while (drv::Visible(kPage + "/ChooseLaps/Plus")) ASSERT_TRUE(Tap(kPage + "/ChooseLaps/Plus"));
  ASSERT_TRUE(Tap(kPage + "/ChooseLaps/BtnOk"));
  while (drv::Visible(kPage + "/PlayerCount/Plus")) ASSERT_TRUE(Tap(kPage + "/PlayerCount/Plus"));
  ASSERT_TRUE(Tap(kPage + "/PlayerCount/BtnOk"));
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  std::cout << "peer: in room " << Network::CurrentRoom()->name << std::endl;
  ASSERT_TRUE(Run([] { return RoomState::Current().players.size() == 2; }, 30));
  std::cout << "peer: joined by " << RoomState::Current().players[1] << std::endl;
  // Long enough for the other game to see the room as it stands.
  Run([] { return false; }, 0.5);
}

class LobbyProgram : public LobbyScene {
 protected:
  void SetUp() override {
    LobbyScene::SetUp();
    ASSERT_TRUE(service.Start({DENTMOOR_ROOMS_PROGRAM, "--port", "0"}));
    port = roomstest::ListeningPort(service);
    ASSERT_NE(port, 0) << service.output;
    dm::Settings::Set("net.server", "127.0.0.1:" + std::to_string(port));
  }
  void TearDown() override {
    LobbyScene::TearDown();
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(10), 0) << service.output;
  }
  roomstest::ChildProcess service;
  uint16_t port = 0;
};

TEST_F(LobbyProgram, TwoGamesFindEachOthersRoomAndAFriendAddedByUserIdShowsOnline) {
  EnterLobby();
  roomstest::ChildProcess peer;
  setenv(kPeerPortVariable, std::to_string(port).c_str(), 1);
  bool started = peer.Start(
      {ThisProgram(), "--gtest_also_run_disabled_tests", "--gtest_filter=LobbyPeer.DISABLED_*"});
  unsetenv(kPeerPortVariable);
  ASSERT_TRUE(started);
  std::string peerId, room;
  ASSERT_TRUE(Run([&] { return !(peerId = Said(peer, "user id")).empty(); }, 20)) << peer.output;
  ASSERT_TRUE(Run([&] { return !(room = Said(peer, "in room")).empty(); }, 20)) << peer.output;
  EXPECT_EQ(peerId, "44454546");

  // The room, as this game's lobby lists it: the properties the other's wizard chose.
  RoomItem* row = nullptr;
  ASSERT_TRUE(Run(
      [&] {
        for (auto& r : m().UIRoomButtons)
          if (r && r->roomNameString == room) row = r.get();
        return row != nullptr;
      },
      10));
  EXPECT_EQ(row->playerNum->text, "1/8");
  EXPECT_EQ(row->roomModeName, "RACE");
  const net::RoomInfo& listed = Network::RoomList().at(room);
  EXPECT_EQ(net::GetInt(listed.props, "Laps"), 8);
  EXPECT_EQ(net::GetInt(listed.props, "Bank"), 6400);
  EXPECT_EQ(net::GetString(listed.props, "Map"), GameData::SceneData().scenesInfos[0].name);

  // The other player added as a friend by user id: online, in that room, joinable.
  ASSERT_TRUE(Tap(kLobby + "/BtnFriends"));
  ASSERT_TRUE(drv::Type(kFriends + "/IdInput", peerId));
  ASSERT_TRUE(Tap(kFriends + "/BtnAdd"));
  Quorvel::FriendItem* pal = nullptr;
  ASSERT_TRUE(Run(
      [&] {
        pal = m().UIFriendList.empty() ? nullptr : m().UIFriendList[0].get();
        return pal && pal->friendInfo.online;
      },
      10));
  EXPECT_EQ(pal->infoId->plainText(), peerId);
  EXPECT_EQ(pal->infoTxt->plainText(), room);
  EXPECT_EQ(pal->infoOnlineDot->color, pal->colorOn);
  EXPECT_TRUE(pal->infoBtnConnect->activeSelf());

  // Joining through the room's row: both are in one room, the other its master.
  ASSERT_TRUE(Tap(kFriends + "/BtnClose"));
  ASSERT_TRUE(TapObject(row->btnPlay.get()));
  ASSERT_TRUE(Run([] { return Network::InRoom() && Network::IsMessageQueueRunning(); }));
  EXPECT_EQ(RoomState::Current().players, (std::vector<std::string>{peerId, GameData::UserID()}));
  EXPECT_FALSE(RoomState::Current().isMasterClient);
  std::string joiner;
  ASSERT_TRUE(Run([&] { return !(joiner = Said(peer, "joined by")).empty(); }, 10)) << peer.output;
  EXPECT_EQ(joiner, GameData::UserID());
  EXPECT_EQ(peer.Wait(20), 0) << peer.output;
}

}  // namespace
