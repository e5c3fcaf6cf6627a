// A match of the game's own cars against a real room service: dentmoor-rooms started on a free
// port of 127.0.0.1, this engine's network kit as one client and plain clients of the service
// as the other players, all pumped from the test's thread with a deadline.
#pragma once

#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "gameplay/modes/CarSpawner.h"
#include "online/NetworkCarSync.h"
#include "platform/network.h"
#include "state/SessionData.h"
#include "tests/gameplay/car/damage_fixture.h"
#include "tests/server/child_process.h"
#include "tests/server/rooms_harness.h"

namespace dmtest {

namespace net = dm::net;

class OnlineTest : public DamageTest {
 protected:
  struct Peer {
    std::unique_ptr<net::Client> client;
    roomstest::Recorder rec;
    net::Client* operator->() { return client.get(); }
    // The newest stream packet this player got for a view.
    const net::StreamPacket* LastStream(int viewId) const {
      for (auto it = rec.streams.rbegin(); it != rec.streams.rend(); ++it)
        if (it->viewId == viewId) return &*it;
      return nullptr;
    }
    int Streams(int viewId) const {
      int n = 0;
      for (auto& p : rec.streams) n += p.viewId == viewId;
      return n;
    }
    const net::RpcCall* Call(const std::string& name) const {
      for (auto& c : rec.calls)
        if (c.name == name) return &c;
      return nullptr;
    }
  };

  void SetUp() override {
    DamageTest::SetUp();
    ASSERT_TRUE(service_.Start({DENTMOOR_ROOMS_PROGRAM, "--port", "0"}));
    port_ = roomstest::ListeningPort(service_);
    ASSERT_NE(port_, 0) << service_.output;
    dm::Settings::Set("net.server", "127.0.0.1:" + std::to_string(port_));
    dm::Settings::Set("net.timeout_ms", "3000");
    SessionData::Instance()->MultiplayerMode = true;
    GameData::RegisterCarsForOnline();
  }
  void TearDown() override {
    peers_.clear();
    DamageTest::TearDown();
    service_.Signal(SIGTERM);
    service_.Wait(5);
  }

  // Polls the other players and lets `frames` engine frames run (0: the engine stands still).
  void PumpOnce(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine().Step();
    // Standing still, the kit still sends what it has and hears the service.
    if (frames == 0) dm::Network::client().Poll();
    for (auto& p : peers_) p->client->Poll();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  bool Run(const std::function<bool()>& done, double seconds = 5, int frames = 1) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      PumpOnce(frames);
      if (done()) return true;
    }
    return done();
  }

  Peer& AddPeer(const std::string& nick, const std::string& userId) {
    auto p = std::make_unique<Peer>();
    net::ClientConfig cfg;
    cfg.timeoutMs = 3000;
    p->client = std::make_unique<net::Client>(cfg);
    p->client->AddListener(&p->rec);
    p->client->SetNickname(nick);
    p->client->SetUserId(userId);
    p->client->Connect("127.0.0.1", port_);
    Peer& ref = *p;
    peers_.push_back(std::move(p));
    EXPECT_TRUE(Run([&] { return ref->IsConnectedAndReady(); })) << nick << " never connected";
    return ref;
  }
  void ConnectHere() {
    dm::Network::SetNickName("Here");
    dm::Network::SetUserId("A1");
    ASSERT_TRUE(dm::Network::ConnectUsingSettings());
    ASSERT_TRUE(Run([] { return dm::Network::IsConnectedAndReady(); }));
  }
  // `owner` makes the room, this client joins it.
  void JoinRoomOf(Peer& owner, const net::RoomOptions& options) {
    ASSERT_TRUE(owner->JoinOrCreateRoom("Match", options));
    ASSERT_TRUE(Run([&] { return owner->InRoom(); }));
    ConnectHere();
    ASSERT_TRUE(dm::Network::JoinRoom("Match"));
    ASSERT_TRUE(Run([] { return dm::Network::InRoom(); }));
  }
  void JoinAsPeer(Peer& p) {
    ASSERT_TRUE(p->JoinRoom("Match"));
    ASSERT_TRUE(Run([&] { return p->InRoom(); }));
  }

  uint16_t port_ = 0;
  roomstest::ChildProcess service_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace dmtest
