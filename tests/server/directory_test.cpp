// The directory: two room-service processes sharing one Redis show one lobby; a room on one
// is joined from the other; the player count and friend lookups cover both; a process that
// stops takes its rooms out of the lobby. Also the directory in the process, alone.
#include "server/directory.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>

#include "tests/server/child_process.h"
#include "tests/server/rooms_harness.h"

namespace {

using namespace roomstest;

// Start hands this to posix_spawn, which does not search PATH, so it has to be a path to the
// program.
const std::string kProgram = DENTMOOR_ROOMS_PROGRAM;

// Returns a path rather than a bare name because ChildProcess::Start does no PATH search of its
// own; empty when no directory has the program. With "/usr/bin:/usr/sbin" the first round takes
// characters 0 to 8 and moves start to 9, the second runs to the end at 18, and start becomes 19,
// which ends the loop.
std::string FindRedisServer() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/usr/sbin";
  size_t start = 0;
  // The <= lets an empty last entry, as after a trailing colon, be tried too; it gives a path
  // relative to the current directory.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path p =
        std::filesystem::path(dirs.substr(start, end - start)) / "redis-server";
    if (access(p.c_str(), X_OK) == 0) return p.string();
    start = end + 1;
  }
  return "";
}

// A TCP port that was free a moment ago.
int FreeTcpPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel choose; getsockname then reads back which port it took.
  a.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// True only once the server replies to PING with a status. A refused connection, no reply or an
// error reply all count as not ready yet, so SetUp can call this in a loop. The connection attempt
// is limited to 200 ms.
bool RedisAnswers(int port) {
  timeval tv{0, 200000};
  redisContext* c = redisConnectWithTimeout("127.0.0.1", port, tv);
  bool ok = false;
  if (c && !c->err) {
    auto* r = static_cast<redisReply*>(redisCommand(c, "PING"));
    ok = r && r->type == REDIS_REPLY_STATUS;
    if (r) freeReplyObject(r);
  }
  // A context whose connection failed still has to be freed; only a null one is skipped.
  if (c) redisFree(c);
  return ok;
}

// The arrow reaches the client, while `rec` holds what its listener was told. The client is given
// the address of `rec`, so a Player must stay where it was built; the tests pass pointers to it.
struct Player {
  Player(const std::string& nick, const std::string& id) {
    net::ClientConfig cfg;
    cfg.timeoutMs = 3000;
    cfg.friendLookupInterval = 0.05;
    client = std::make_unique<net::Client>(cfg);
    client->AddListener(&rec);
    client->SetNickname(nick);
    client->SetUserId(id);
  }
  net::Client* operator->() { return client.get(); }
  std::unique_ptr<net::Client> client;
  Recorder rec;
};

// Nothing else in these tests calls Poll, so a player left out of the list makes no progress while
// the others wait. `done` is tested after each round of polling, and once more after the deadline.
bool Until(std::vector<Player*> players, const std::function<bool()>& done, double seconds = 8) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    for (auto* p : players) p->client->Poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Each test gets its own Redis and two fresh room processes, so no rooms or presence carry over
// from one test to the next.
class SharedLobby : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string redis = FindRedisServer();
    if (redis.empty())
      GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
    // A port taken between the probe and the start: try another.
    for (int attempt = 0; attempt < 5 && !redisPort_; ++attempt) {
      int port = FreeTcpPort();
      // Replacing the pointer destroys the process of the failed attempt, which kills it.
      redis_ = std::make_unique<ChildProcess>();
      ASSERT_TRUE(redis_->Start({redis, "--port", std::to_string(port), "--bind", "127.0.0.1",
                                 "--save", "", "--appendonly", "no", "--loglevel", "warning"}));
      // Up to 200 tries, 10 ms apart, give the server at least two seconds to answer before
      // another port is tried.
      for (int i = 0; i < 200 && !redisPort_; ++i) {
        if (RedisAnswers(port))
          redisPort_ = port;
        else
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ASSERT_NE(redisPort_, 0) << "redis-server did not start: " << redis_->output;
    const std::string dir = "redis://127.0.0.1:" + std::to_string(redisPort_);
    for (auto* p : {&one_, &two_}) {
      *p = std::make_unique<ChildProcess>();
      ASSERT_TRUE((*p)->Start({kProgram, "--port", "0", "--directory", dir}));
    }
    // Both programs are already starting by now, so their start-up times overlap. Each chose its
    // own port, which is read from the line it prints.
    portOne_ = ListeningPort(*one_);
    portTwo_ = ListeningPort(*two_);
    ASSERT_NE(portOne_, 0) << one_->output;
    ASSERT_NE(portTwo_, 0) << two_->output;
  }
  // Also runs after a skip or a failed SetUp, hence the null checks. The room processes stop
  // before Redis, so their directory is still there while they shut down. A process the test has
  // already waited for ignores the signal and returns its stored status.
  void TearDown() override {
    for (auto* p : {one_.get(), two_.get()})
      if (p) {
        p->Signal(SIGTERM);
        p->Wait(5);
      }
    if (redis_) {
      redis_->Signal(SIGTERM);
      redis_->Wait(5);
    }
  }
  void Connect(Player& p, uint16_t port) {
    ASSERT_TRUE(p->Connect("127.0.0.1", port));
    ASSERT_TRUE(Until({&p}, [&] { return p->IsConnectedAndReady(); }));
  }

  std::unique_ptr<ChildProcess> redis_, one_, two_;
  int redisPort_ = 0;
  uint16_t portOne_ = 0, portTwo_ = 0;
};

TEST_F(SharedLobby, TwoProcessesShowOneLobbyAndShareTheirRooms) {
  Player ann("Ann", "A1"), bob("Bob", "B2"), cid("Cid", "C3"), dee("Dee", "D4");
  Connect(ann, portOne_);
  Connect(bob, portTwo_);
  Connect(cid, portTwo_);
  Connect(dee, portTwo_);
  std::vector<Player*> all = {&ann, &bob, &cid, &dee};
  ASSERT_TRUE(ann->JoinOrCreateRoom("Room1", RaceRoom(4, 2)));
  ASSERT_TRUE(Until(all, [&] { return ann->InRoom(); }));

  // Bob, on the other process, sees the room in his lobby, and Ann as a friend in it.
  ASSERT_TRUE(bob->JoinLobby());
  ASSERT_TRUE(Until(all, [&] { return bob->RoomList().count("Room1") > 0; }));
  EXPECT_EQ(bob->RoomList().at("Room1").playerCount, 1);
  EXPECT_EQ(net::GetInt(bob->RoomList().at("Room1").props, "Bank"), 800);
  // One player on the first process and three on the second: neither could reach 4 from its own
  // connections.
  ASSERT_TRUE(Until(all, [&] { return bob->PlayersOnService() == 4; }));
  ASSERT_TRUE(bob->FindFriends({"A1", "FFFF"}));
  ASSERT_TRUE(Until(all, [&] { return !bob.rec.friends.empty(); }));
  // Answers come in the order asked: A1 first, then FFFF, an id no player here uses.
  EXPECT_TRUE(bob.rec.friends[0][0].online);
  EXPECT_EQ(bob.rec.friends[0][0].room, "Room1");
  EXPECT_FALSE(bob.rec.friends[0][1].online);

  // He joins it from his process; a join-or-create of the same name from there joins it too.
  ASSERT_TRUE(bob->JoinRoom("Room1"));
  ASSERT_TRUE(Until(all, [&] { return bob->InRoom(); }));
  ASSERT_TRUE(cid->JoinOrCreateRoom("Room1", DerbyRoom(8)));
  ASSERT_TRUE(Until(all, [&] { return cid->InRoom() && ann->CurrentRoom()->playerCount() == 3; }));
  EXPECT_EQ(cid->CurrentRoom()->maxPlayers, 4) << "the first room's options";
  EXPECT_FALSE(cid.rec.Has("created"));
  EXPECT_EQ(bob.rec.CountPrefix("connected"), 1) << "the move to the room's process is unseen";
  for (auto* p : {&ann, &bob, &cid}) {
    std::vector<int> actors;
    for (auto& pl : (*p)->CurrentRoom()->players) actors.push_back(pl.actor);
    // Actor numbers follow the order of joining, and all three clients must hold the same list.
    EXPECT_EQ(actors, (std::vector<int>{1, 2, 3}));
  }
  ASSERT_TRUE(bob->SetLocalPlayerProperties({{"LEVEL", 9}}));
  // Bob joined second, so his change reaches Ann as actor 2.
  EXPECT_TRUE(Until(all, [&] { return ann.rec.Has("props:2:LEVEL=9"); }));

  // The lobby follows the room across processes, and loses it when its process stops.
  ASSERT_TRUE(dee->JoinLobby());
  ASSERT_TRUE(Until(all, [&] {
    return dee->RoomList().count("Room1") && dee->RoomList().at("Room1").playerCount == 3;
  }));
  ann->Disconnect();
  bob->Disconnect();
  cid->Disconnect();
  one_->Signal(SIGTERM);
  // Zero means it ended by itself: death by SIGTERM would give 128 + 15 = 143, and a timeout -1.
  EXPECT_EQ(one_->Wait(5), 0);
  EXPECT_TRUE(Until(all, [&] { return dee->RoomList().empty(); }));
  EXPECT_TRUE(Until(all, [&] { return dee->PlayersOnService() == 1; }));
}

TEST_F(SharedLobby, ARoomNameIsHeldByOneProcessAtATime) {
  Player ann("Ann", "A1"), bob("Bob", "B2");
  Connect(ann, portOne_);
  Connect(bob, portTwo_);
  std::vector<Player*> all = {&ann, &bob};
  // Both make "Room5" on their own processes at once: one room, both in it.
  ASSERT_TRUE(ann->JoinOrCreateRoom("Room5", FreeRoom(4)));
  // No polling happens between the two calls, so neither client has heard of the other's room when
  // it asks.
  ASSERT_TRUE(bob->JoinOrCreateRoom("Room5", FreeRoom(4)));
  ASSERT_TRUE(Until(all, [&] { return ann->InRoom() && bob->InRoom(); }));
  // Two separate rooms of the same name would each stay at one player.
  ASSERT_TRUE(Until(all, [&] {
    return ann->CurrentRoom()->playerCount() == 2 && bob->CurrentRoom()->playerCount() == 2;
  }));
  // Either process may win the name, so only the sum is fixed.
  EXPECT_EQ(ann.rec.CountPrefix("created") + bob.rec.CountPrefix("created"), 1);
}

// Needs no Redis, so it stands outside the fixture and runs even where those tests are skipped.
TEST(LocalDirectory, OneProcessIsTheWholeService) {
  auto d = rooms::MakeLocalDirectory();
  std::string why;
  ASSERT_TRUE(d->Start("127.0.0.1", 5055, &why));
  std::string host;
  uint16_t port = 0;
  EXPECT_TRUE(d->ClaimRoom({}, &host, &port));
  EXPECT_FALSE(d->FindRoom("Room1", &host, &port));
  d->SetPresence("A1", true, "Room1");
  d->SetPresence("B2", true, "");
  d->SetPresence("C3", true, "");
  // C3 goes online and then offline, so the lookup below must report the latest state.
  d->SetPresence("C3", false, "");
  auto f = d->Lookup({"A1", "B2", "C3"});
  ASSERT_EQ(f.size(), 3u);
  EXPECT_TRUE(f[0].online && f[0].inRoom && f[0].room == "Room1");
  EXPECT_TRUE(f[1].online && !f[1].inRoom);
  EXPECT_FALSE(f[2].online);
  // Differs from the two ids still online, which shows the count is not taken from presence.
  d->SetLocalPlayerCount(3);
  EXPECT_EQ(d->PlayerCount(), 3);
  EXPECT_TRUE(d->RemoteRooms().empty());
  std::string bad;
  // An address with no host gives null, and the message shows the expected form.
  EXPECT_EQ(rooms::MakeRedisDirectory("redis://", &bad), nullptr);
  EXPECT_NE(bad.find("redis://HOST:PORT"), std::string::npos);
}

}  // namespace
