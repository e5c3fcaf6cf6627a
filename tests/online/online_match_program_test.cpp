// Whole online matches between separate games: one room service and two or three headless
// games on 127.0.0.1, each joining (or making) the room through the lobby, playing the match
// on autopilot to its end and saying what it saw. Every game must have seen the same start,
// the same finish order or kills, and a game that dies mid-race must be seen leaving while the
// race goes on. A free ride runs for its given time, each coin paid once, to its collector.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/server/child_process.h"
#include "state/GameConstants.h"
#include "tests/server/rooms_harness.h"

namespace {

namespace fs = std::filesystem;
using roomstest::ChildProcess;

// What a game printed, without the clock in front of each line.
std::vector<std::string> Lines(const std::string& output, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(output);
  std::string line;
  static const std::regex stamp(R"(^\[\s*[0-9.]+\] )");
  while (std::getline(in, line)) {
    std::string bare = std::regex_replace(line, stamp, "");
    if (bare.size() != line.size() && bare.rfind(prefix, 0) == 0) out.push_back(bare);
  }
  return out;
}
std::string Line(const std::string& output, const std::string& prefix) {
  auto all = Lines(output, prefix);
  return all.empty() ? "" : all.front();
}
// The index of the first line holding `text`, or -1.
int IndexOf(const std::string& output, const std::string& text) {
  std::istringstream in(output);
  std::string line;
  for (int i = 0; std::getline(in, line); ++i)
    if (line.find(text) != std::string::npos) return i;
  return -1;
}

class OnlineMatchProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("DM_TEST_TMP");
    root_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
            ("online_match_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    ASSERT_TRUE(service_.Start({DENTMOOR_ROOMS_PROGRAM, "--port", "0"}));
    port_ = roomstest::ListeningPort(service_);
    ASSERT_NE(port_, 0) << service_.output;
  }
  void TearDown() override {
    games_.clear();  // a game still running is killed
    service_.Signal(SIGTERM);
    service_.Wait(10);
    fs::remove_all(root_);
  }

  // A game of its own data folder, device and seed (so its own name, and a user id of its own:
  // the id comes from the device id's first four bytes).
  ChildProcess& StartGame(const std::string& mode, int race, int players, const std::string& pace,
                          const std::vector<std::string>& extra = {}) {
    const int n = static_cast<int>(games_.size()) + 1;
    fs::path data = root_ / ("game" + std::to_string(n));
    fs::create_directories(data);
    auto game = std::make_unique<ChildProcess>();
    std::vector<std::string> args = {DENTMOOR_PROGRAM,
                             "--headless",
                             "--online",
                             "--players",
                             std::to_string(players),
                             "--mode",
                             mode,
                             "--stage",
                             "0",
                             "--race",
                             std::to_string(race),
                             "--autopilot",
                             "--data-dir",
                             data.string(),
                             "--seed",
                             std::to_string(n),
                             "--set",
                             "net.server=127.0.0.1:" + std::to_string(port_),
                             "--set",
                             "device.id=" + std::to_string(n) + "GAME-device",
                             "--set",
                             "device.internet=lan",
                             "--set",
                             "app.online_pace=" + pace};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_TRUE(game->Start(args));
    games_.push_back(std::move(game));
    return *games_.back();
  }
  // Reads every game's output until `done` holds or the deadline passes.
  template <class Done>
  bool Until(Done done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      for (auto& g : games_) g->WaitForLine("\n\x01", 0.01);
      if (done()) return true;
    }
    return done();
  }
  bool Says(ChildProcess& g, const std::string& prefix) { return !Line(g.output, prefix).empty(); }
  // Starts the games one after the other, each once the one before is in the room, so the first
  // makes the room and the others find it in the lobby.
  void StartInTurn(const std::string& mode, int race, int players, const std::string& pace,
                   const std::vector<std::string>& extra = {}) {
    for (int i = 0; i < players; ++i) {
      ChildProcess& g = StartGame(mode, race, players, pace, extra);
      ASSERT_TRUE(Until([&] { return Says(g, "online: in room "); }, 30)) << g.output;
    }
  }
  std::string Nick(ChildProcess& g) {
    std::smatch m;
    std::string line = Line(g.output, "online: in the lobby as ");
    static const std::regex re(R"(in the lobby as (\S+) )");
    return std::regex_search(line, m, re) ? m[1].str() : "";
  }

  fs::path root_;
  ChildProcess service_;
  uint16_t port_ = 0;
  std::vector<std::unique_ptr<ChildProcess>> games_;
};

TEST_F(OnlineMatchProgram, ARaceSeenAlikeByEveryGameGoesOnWhenAGameDiesMidRace) {
  ASSERT_NO_FATAL_FAILURE(StartInTurn("race", 1, 3, "1"));
  ChildProcess &a = *games_[0], &b = *games_[1], &c = *games_[2];
  EXPECT_TRUE(Says(a, "online: making a room for Race_Sprint, 3 players")) << a.output;
  EXPECT_TRUE(Says(b, "online: joining room ")) << b.output;
  EXPECT_TRUE(Says(c, "online: joining room ")) << c.output;
  ASSERT_TRUE(Until(
      [&] {
        return Says(a, "start: Race_Sprint with") && Says(b, "start: Race_Sprint with") &&
               Says(c, "start: Race_Sprint with");
      },
      60))
      << a.output << b.output << c.output;
  // One start, the same for all: the room's players in join order.
  const std::string start = Line(a.output, "start: Race_Sprint with");
  EXPECT_EQ(start, "start: Race_Sprint with " + Nick(a) + ", " + Nick(b) + ", " + Nick(c));
  EXPECT_EQ(Line(b.output, "start: Race_Sprint with"), start);
  EXPECT_EQ(Line(c.output, "start: Race_Sprint with"), start);

  // The started room takes nobody new, even by its name: a refill could start it again.
  std::string roomLine = Line(a.output, "online: in room ");
  std::string roomName = roomLine.substr(16, roomLine.find(',') - 16);
  dm::net::ClientConfig cfg;
  cfg.timeoutMs = 3000;
  dm::net::Client late(cfg);
  roomstest::Recorder rec;
  late.AddListener(&rec);
  late.SetNickname("Late");
  late.SetUserId("1A7E");
  late.Connect("127.0.0.1", port_);
  ASSERT_TRUE(Until([&] { return late.Poll(), late.IsConnectedAndReady(); }, 10));
  ASSERT_TRUE(late.JoinRoom(roomName));
  ASSERT_TRUE(Until([&] { return late.Poll(), rec.joinFailures > 0 || late.InRoom(); }, 10));
  EXPECT_FALSE(late.InRoom());
  EXPECT_EQ(rec.joinError, dm::net::JoinError::RoomClosed);
  late.Disconnect();

  // The third game dies at once; the other two see it go and race on to the end.
  c.Signal(SIGKILL);
  EXPECT_NE(c.Wait(5), 0);
  const std::string left = "room: " + Nick(c) + " left";
  ASSERT_TRUE(Until([&] { return Says(a, "saved record:") && Says(b, "saved record:"); }, 150))
      << a.output << b.output;
  EXPECT_EQ(a.Wait(10), 0) << a.output;
  EXPECT_EQ(b.Wait(10), 0) << b.output;
  for (ChildProcess* g : {&a, &b}) {
    int gone = IndexOf(g->output, left);
    ASSERT_GE(gone, 0) << g->output;
    EXPECT_LT(gone, IndexOf(g->output, "finished: ")) << "the departure came after the finish\n"
                                                      << g->output;
  }
  const std::string order = Line(a.output, "finish order: ");
  EXPECT_EQ(Line(b.output, "finish order: "), order) << a.output << b.output;
  EXPECT_TRUE(order == "finish order: " + Nick(a) + ", " + Nick(b) ||
              order == "finish order: " + Nick(b) + ", " + Nick(a))
      << order;
  // Each game's own place is its place in that order.
  EXPECT_TRUE(Says(a, "finish: completed, place ")) << a.output;
  EXPECT_TRUE(Says(b, "finish: completed, place ")) << b.output;
  bool aFirst = order == "finish order: " + Nick(a) + ", " + Nick(b);
  EXPECT_EQ(Line(a.output, "finish: "),
            std::string("finish: completed, place ") + (aFirst ? "1" : "2"))
      << a.output;
  EXPECT_EQ(Line(b.output, "finish: "),
            std::string("finish: completed, place ") + (aFirst ? "2" : "1"))
      << b.output;
}

TEST_F(OnlineMatchProgram, AClassicDerbyEndsWithOneWinnerAndTheSameKillsOnEveryGame) {
  ASSERT_NO_FATAL_FAILURE(StartInTurn("derby", 0, 3, "4"));
  ASSERT_TRUE(Until(
      [&] {
        for (auto& g : games_)
          if (!Says(*g, "saved record:")) return false;
        return true;
      },
      200))
      << games_[0]->output << games_[1]->output << games_[2]->output;
  std::set<std::string> nicks;
  for (auto& g : games_) nicks.insert(Nick(*g));
  ASSERT_EQ(nicks.size(), 3u);
  ChildProcess& a = *games_[0];
  const std::string start = Line(a.output, "start: Derby_Arena with");
  const std::string winner = Line(a.output, "winner: ");
  const auto board = Lines(a.output, "leaderboard ");
  ASSERT_EQ(board.size(), 3u) << a.output;
  EXPECT_TRUE(nicks.count(winner.substr(std::string("winner: ").size()))) << winner;
  int won = 0;
  for (auto& g : games_) {
    EXPECT_EQ(g->Wait(10), 0) << g->output;
    EXPECT_EQ(Line(g->output, "start: Derby_Arena with"), start);
    EXPECT_EQ(Line(g->output, "winner: "), winner) << g->output;
    EXPECT_EQ(Lines(g->output, "leaderboard "), board) << g->output;
    // Two wrecks end a derby of three; the winner is the one car never wrecked.
    auto wrecks = Lines(g->output, "wreck: ");
    EXPECT_EQ(wrecks.size(), 2u) << g->output;
    for (auto& w : wrecks) EXPECT_NE(w, "wreck: " + winner.substr(8)) << g->output;
    // Each kill is credited to a player of the room, and no more kills than wrecks.
    int credited = 0;
    for (auto& k : Lines(g->output, "kill: ")) {
      std::string killer = k.substr(6, k.find(',') - 6);
      EXPECT_TRUE(nicks.count(killer)) << k;
      ++credited;
    }
    EXPECT_LE(credited, 2) << g->output;
    if (Says(*g, "finish: won")) {
      ++won;
      EXPECT_EQ("winner: " + Nick(*g), winner);
    }
  }
  EXPECT_EQ(won, 1);
}

TEST_F(OnlineMatchProgram, AFreeRideRunsItsTimeAndPaysEachCoinOnceToItsCollector) {
  ASSERT_NO_FATAL_FAILURE(StartInTurn("freeride", 0, 2, "4", {"--seconds", "40"}));
  ChildProcess &a = *games_[0], &b = *games_[1];
  EXPECT_TRUE(Says(a, "online: making a room for Freeride_City zone 0, 2 players")) << a.output;
  EXPECT_TRUE(Says(b, "online: joining room ")) << b.output;
  ASSERT_TRUE(Until([&] { return Says(a, "saved record:") && Says(b, "saved record:"); }, 120))
      << a.output << b.output;
  EXPECT_EQ(a.Wait(10), 0) << a.output;
  EXPECT_EQ(b.Wait(10), 0) << b.output;
  // One start for both, once the room is full, and the ride lasts its given time from there.
  const std::string start = Line(a.output, "start: Freeride_City with");
  EXPECT_EQ(start, "start: Freeride_City with " + Nick(a) + ", " + Nick(b));
  EXPECT_EQ(Line(b.output, "start: Freeride_City with"), start) << b.output;
  const int reward = GameConstants::rewardsCoinOnline[1];
  int collected = 0;
  for (ChildProcess* g : {&a, &b}) {
    EXPECT_EQ(Line(g->output, "free ride: over after "), "free ride: over after 40 s") << g->output;
    std::smatch m;
    std::string begin = Line(g->output, "free ride: 40 s, wallet ");
    static const std::regex startRe(R"(wallet (\d+), (\d+) per coin)");
    ASSERT_TRUE(std::regex_search(begin, m, startRe)) << g->output;
    const int walletAtStart = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), reward);
    // Each of this game's own coins paid the room's reward, once: two players' worth, or one's
    // when the other game's ride was already over and it had left (the clocks of two games
    // drift apart in a slow build).
    int own = 0, paid = 0;
    static const std::regex coinRe(R"(, (\d+) coin\(s\), wallet (\d+) to (\d+)$)");
    for (auto& line : Lines(g->output, "coin: " + Nick(*g) + ",")) {
      ASSERT_TRUE(std::regex_search(line, m, coinRe)) << line;
      EXPECT_EQ(std::stoi(m[1]), ++own) << line;
      const int got = std::stoi(m[3]) - std::stoi(m[2]);
      EXPECT_TRUE(got == reward || got == GameConstants::rewardsCoinOnline[0]) << line;
      paid += got;
    }
    collected += own;
    // Nothing else pays a coin's worth: the other's coins were not paid here.
    std::string saved = Line(g->output, "saved record: money ");
    static const std::regex moneyRe(R"(money (\d+),)");
    ASSERT_TRUE(std::regex_search(saved, m, moneyRe)) << saved;
    const int earned = std::stoi(m[1]) - walletAtStart;
    EXPECT_GE(earned, paid) << g->output;
    EXPECT_LT(earned, paid + reward) << g->output;
    EXPECT_EQ(Line(g->output, "leaderboard 1: ").empty(), false) << g->output;
  }
  EXPECT_GE(collected, 1) << a.output << b.output;
  // What one game saw the other collect is no more than the other itself was paid for.
  for (auto [seer, owner] : {std::pair{&a, &b}, std::pair{&b, &a}})
    EXPECT_LE(Lines(seer->output, "coin: " + Nick(*owner) + ",").size(),
              Lines(owner->output, "coin: " + Nick(*owner) + ",").size())
        << seer->output << owner->output;
}

}  // namespace
