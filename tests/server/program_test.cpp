// The dentmoor-rooms program: its options, its start, a clean end on SIGTERM, and a restart
// that its clients see as a disconnect.
#include <gtest/gtest.h>

#include "platform/network/client.h"
#include "tests/server/child_process.h"
#include "tests/server/rooms_harness.h"

namespace {

using namespace roomstest;

// First element of argv for each child started here. The macro has to expand to something a
// std::string can be built from, and it is not defined in the code below.
const std::string kProgram = DENTMOOR_ROOMS_PROGRAM;

// Puts kProgram in front of the given options, waits for the child to end and returns its exit
// status. The text in out is replaced, not appended to, so one string can serve several runs; out
// must not be null.
int RunProgram(const std::vector<std::string>& args, std::string* out) {
  ChildProcess p;
  std::vector<std::string> argv = {kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in a
  // function that returns int.
  EXPECT_TRUE(p.Start(argv));
  int status = p.Wait(10);
  *out = p.output;
  return status;
}

// A client of the program's service, pumped here.
struct Player {
  // The name and id are set before any Connect, and come back in the program's log as "Ann (A1)".
  // The client is given the address of rec, so a Player has to stay where it was built.
  explicit Player(int timeoutMs = 5000) {
    net::ClientConfig cfg;
    cfg.timeoutMs = timeoutMs;
    client = std::make_unique<net::Client>(cfg);
    client->AddListener(&rec);
    client->SetNickname("Ann");
    client->SetUserId("A1");
  }
  // Polls, then tests, about once a millisecond, on a clock that does not jump when the system
  // time is changed. The last call to done() catches a condition met just as the time ran out.
  bool Until(const std::function<bool()>& done, double seconds = 5) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      client->Poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  std::unique_ptr<net::Client> client;
  Recorder rec;
};

TEST(RoomsProgram, AnswersHelp) {
  std::string out;
  EXPECT_EQ(RunProgram({"--help"}, &out), 0);
  for (const char* s : {"usage: dentmoor-rooms", "--port N", "--directory URL", "SIGTERM"})
    EXPECT_NE(out.find(s), std::string::npos) << s;
}

// Bad options end with status 2, unlike a service that cannot start, which ends with 1. The cases
// cover a missing value, one past 65535, trailing characters after a number, a wrong scheme, an
// address with no port, an empty value and an unknown name.
TEST(RoomsProgram, RefusesBadOptionsInOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {{{"--port"}, "--port needs"},
               {{"--port", "70000"}, "--port needs a number from 0 to 65535"},
               {{"--port", "55x"}, "--port needs a number"},
               {{"--directory", "http://127.0.0.1:6379"}, "is not redis://HOST:PORT"},
               {{"--directory", "redis://nohost"}, "is not redis://HOST:PORT"},
               {{"--public-host", ""}, "--public-host needs"},
               {{"--frobnicate"}, "unknown option '--frobnicate'"}};
  for (auto& c : cases) {
    std::string out;
    EXPECT_EQ(RunProgram(c.args, &out), 2) << c.args[0];
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find("(try --help)"), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  }
}

TEST(RoomsProgram, WithoutItsCatalogueOrADirectoryItDoesNotStart) {
  std::string out;
  EXPECT_EQ(RunProgram({"--port", "0", "--content-dir", "/nonexistent/content"}, &out), 1);
  EXPECT_NE(out.find("/nonexistent/content"), std::string::npos) << out;
  // A directory nobody serves: a clear line, not a service that pretends to share a lobby.
  EXPECT_EQ(RunProgram({"--port", "0", "--directory", "redis://127.0.0.1:1"}, &out), 1);
  EXPECT_NE(out.find("cannot be used"), std::string::npos) << out;
}

TEST(RoomsProgram, EndsCleanlyOnSigtermAndItsClientsHearIt) {
  ChildProcess p;
  ASSERT_TRUE(p.Start({kProgram, "--port", "0"}));
  uint16_t port = ListeningPort(p);
  ASSERT_NE(port, 0) << p.output;
  Player a;
  ASSERT_TRUE(a.client->Connect("127.0.0.1", port));
  ASSERT_TRUE(a.Until([&] { return a.client->IsConnectedAndReady(); }));
  ASSERT_TRUE(a.client->JoinOrCreateRoom("Room1", RaceRoom(2, 1)));
  ASSERT_TRUE(a.Until([&] { return a.client->InRoom(); }));
  p.Signal(SIGTERM);
  // The client has to be polled while the program shuts down, or it would not take in the goodbye;
  // so this wait comes before the one for the exit status.
  EXPECT_TRUE(a.Until([&] { return a.rec.disconnected; }));
  EXPECT_EQ(a.rec.cause, net::DisconnectCause::ServerClosed);
  EXPECT_EQ(p.Wait(5), 0);
  EXPECT_NE(p.output.find("stopped"), std::string::npos) << p.output;
  EXPECT_NE(p.output.find("Ann (A1) made room Room1"), std::string::npos) << "it logs to stderr";
}

TEST(RoomsProgram, ARestartIsADisconnectToItsClientsWhoThenComeBack) {
  ChildProcess first;
  ASSERT_TRUE(first.Start({kProgram, "--port", "0"}));
  uint16_t port = ListeningPort(first);
  ASSERT_NE(port, 0) << first.output;
  Player a(600);  // a client gives up a silent service after 0.6 s
  ASSERT_TRUE(a.client->Connect("127.0.0.1", port));
  ASSERT_TRUE(a.Until([&] { return a.client->IsConnectedAndReady(); }));
  ASSERT_TRUE(a.client->JoinOrCreateRoom("Room1", FreeRoom(4)));
  ASSERT_TRUE(a.Until([&] { return a.client->InRoom(); }));
  // The process dies without a word and a new one takes its port.
  first.Signal(SIGKILL);
  // The old process must be gone before the second one asks for the same port.
  first.Wait(5);
  ChildProcess second;
  ASSERT_TRUE(second.Start({kProgram, "--port", std::to_string(port)}));
  ASSERT_EQ(ListeningPort(second), port) << second.output;
  ASSERT_TRUE(a.Until([&] { return a.rec.disconnected; }, 10));
  // SIGKILL cannot be handled, so no goodbye is sent and the client learns of the end only by
  // silence. After a SIGTERM the cause is ServerClosed instead.
  EXPECT_EQ(a.rec.cause, net::DisconnectCause::Timeout);
  EXPECT_TRUE(a.rec.Has("left-room"));
  EXPECT_FALSE(a.client->InRoom());
  // The room was the old process's; the client starts over on the new one.
  ASSERT_TRUE(a.client->Connect("127.0.0.1", port));
  ASSERT_TRUE(a.Until([&] { return a.client->IsConnectedAndReady(); }));
  // True here means only that the request went out. The refusal arrives later through the
  // listener, so the test waits for joinFailures.
  ASSERT_TRUE(a.client->JoinRoom("Room1"));
  ASSERT_TRUE(a.Until([&] { return a.rec.joinFailures > 0; }));
  EXPECT_EQ(a.rec.joinError, net::JoinError::RoomMissing);
  second.Signal(SIGTERM);
  EXPECT_EQ(second.Wait(5), 0);
}

}  // namespace
