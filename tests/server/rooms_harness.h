// A room service in the test's own process with clients on 127.0.0.1, all pumped from the
// test's thread: honest clients (the kit's client) and raw ones that send whatever a test
// writes, as a hostile client would.
#pragma once

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/client.h"
#include "platform/network/enet_library.h"
#include "platform/network/wire.h"
#include "server/directory.h"
#include "server/room_server.h"
#include "server/server_log.h"

namespace roomstest {

namespace net = dm::net;
namespace wire = dm::net::wire;
using wire::Msg;

// Runs a room service and its clients in one process, where progress comes from repeated calls to
// PumpOnce by the waiting helpers. Honest clients report to a Recorder, which turns callbacks into
// text lines and typed lists, while raw peers store whole packets and decode them on demand.
// Adding a client or joining a raw one pumps until the service answers, so a test can go straight
// on. The catalogue is loaded on first use and then shared by the service and the room option
// builders.
inline const rooms::RoomCatalogue& Catalogue() {
  static const rooms::RoomCatalogue c = rooms::RoomCatalogue::Load(DENTMOOR_CONTENT_DIR);
  return c;
}

// The properties the game's wizard writes for a room.
inline net::Properties RoomProps(const std::string& mode, const std::string& map, int race,
                                 int laps, int bank, int derbyMode = 0) {
  return {{"Map", map},   {"Mode", mode}, {"Race", race}, {"DerbyMode", derbyMode},
          {"Laps", laps}, {"Bank", bank}};
}
inline net::RoomOptions RaceRoom(int players = 4, int laps = 3) {
  net::RoomOptions o;
  o.maxPlayers = players;
  // The bank follows from the arguments: the default 4 players and 3 laps give 4 * 3 * 100 = 1200.
  // The at(0) throws if the catalogue has no race map.
  o.props = RoomProps("RACE", Catalogue().raceMaps.at(0), 0, laps, players * laps * 100);
  return o;
}
inline net::RoomOptions DerbyRoom(int players = 4, int derbyMode = 0) {
  net::RoomOptions o;
  o.maxPlayers = players;
  // A derby room has zero laps and zero bank, and derbyMode goes in as the last argument.
  o.props = RoomProps("DERBY", Catalogue().derbyMaps.at(0), 0, 0, 0, derbyMode);
  return o;
}
inline net::RoomOptions FreeRoom(int players = 4) {
  net::RoomOptions o;
  o.maxPlayers = players;
  o.props = RoomProps("FREE", Catalogue().freeRideMap, 0, 0, 0);
  return o;
}

// Everything a client heard, as short lines, plus the typed things tests look into.
struct Recorder : net::Listener {
  std::vector<std::string> lines;
  std::vector<net::RpcCall> calls;
  std::vector<net::StreamPacket> streams;
  std::vector<net::Refusal> refusals;
  std::vector<std::vector<net::FriendInfo>> friends;
  std::vector<net::ObjectInfo> spawned;
  std::vector<int> destroyed;
  std::vector<std::vector<net::RoomInfo>> roomLists;
  net::DisconnectCause cause = net::DisconnectCause::None;
  // No callback clears connected or disconnected once set, while joined goes back to false in
  // OnLeftRoom.
  bool connected = false, joined = false, disconnected = false;
  // Only meaningful once joinFailures is above zero, and holds the latest failure.
  net::JoinError joinError{};
  int joinFailures = 0;

  void Line(std::string s) { lines.push_back(std::move(s)); }
  // Matches the whole line, so "gone:1" does not match "gone:12".
  bool Has(const std::string& s) const {
    for (auto& l : lines)
      if (l == s) return true;
    return false;
  }
  // rfind with position 0 tests only the start of the line. The prefix "entered:1" therefore
  // counts both "entered:1" and "entered:12".
  int CountPrefix(const std::string& p) const {
    int n = 0;
    for (auto& l : lines)
      if (l.rfind(p, 0) == 0) ++n;
    return n;
  }

  void OnConnectedToMaster() override {
    connected = true;
    Line("connected");
  }
  void OnDisconnected(net::DisconnectCause c) override {
    disconnected = true;
    cause = c;
    Line(std::string("disconnected:") + net::DisconnectCauseName(c));
  }
  void OnJoinedLobby() override { Line("lobby"); }
  void OnLeftLobby() override { Line("lobby-left"); }
  void OnRoomListUpdate(const std::vector<net::RoomInfo>& r) override {
    roomLists.push_back(r);
    // A room named Den with two players gives "room:Den:2", and its removal gives
    // "room:Den:removed". An empty update adds no line but still adds an entry to roomLists.
    for (auto& e : r)
      Line("room:" + e.name + (e.removed ? ":removed" : ":" + std::to_string(e.playerCount)));
  }
  void OnCreatedRoom() override { Line("created"); }
  void OnJoinedRoom() override {
    joined = true;
    Line("joined");
  }
  void OnJoinRoomFailed(net::JoinError e, const std::string&) override {
    joinError = e;
    ++joinFailures;
    Line("join-failed:" + std::to_string(static_cast<int>(e)));
  }
  void OnLeftRoom() override {
    joined = false;
    Line("left-room");
  }
  void OnPlayerEnteredRoom(const net::Player& p) override {
    Line("entered:" + std::to_string(p.actor));
  }
  void OnPlayerLeftRoom(const net::Player& p) override { Line("gone:" + std::to_string(p.actor)); }
  void OnMasterClientSwitched(const net::Player& p) override {
    Line("master:" + std::to_string(p.actor));
  }
  void OnPlayerPropertiesUpdate(const net::Player& p, const net::Properties& ch) override {
    // Writes one line for each changed key, so an update of two keys gives two lines.
    for (auto& [k, v] : ch)
      Line("props:" + std::to_string(p.actor) + ":" + k + "=" + net::ToText(v));
  }
  void OnRoomPropertiesUpdate(const net::Properties& ch) override {
    for (auto& [k, v] : ch) Line("room-props:" + k + "=" + net::ToText(v));
  }
  void OnFriendListUpdate(const std::vector<net::FriendInfo>& f) override { friends.push_back(f); }
  void OnRefused(const net::Refusal& r) override { refusals.push_back(r); }
  void OnInstantiate(const net::ObjectInfo& o) override {
    spawned.push_back(o);
    Line("spawn:" + o.prefab + ":" + std::to_string(o.firstViewId));
  }
  void OnDestroyObject(int id) override {
    destroyed.push_back(id);
    Line("destroy:" + std::to_string(id));
  }
  void OnSceneViewsDestroyed(const std::vector<int>& ids) override {
    for (int id : ids) Line("scene-gone:" + std::to_string(id));
  }
  void OnRpc(const net::RpcCall& c) override {
    calls.push_back(c);
    // A call Hit from sender 2 without arguments reads "rpc:Hit:2", and each argument adds a colon
    // and its text.
    std::string s = "rpc:" + c.name + ":" + std::to_string(c.sender);
    for (auto& a : c.args) s += ":" + net::ToText(a);
    Line(s);
  }
  void OnStream(const net::StreamPacket& p) override { streams.push_back(p); }
};

// A client that sends raw messages and keeps every packet it gets.
class RawPeer {
 public:
  // The library has to be ready before Connect creates a host.
  RawPeer() { net::EnetLibrary::Acquire(); }
  ~RawPeer() {
    if (host_) {
      // No more polling follows, so the notice goes out at once instead of waiting for an answer.
      // It must precede the destroy, because the peer's memory belongs to the host.
      if (peer_) enet_peer_disconnect_now(peer_, 0);
      enet_host_destroy(host_);
    }
  }
  void Connect(uint16_t port) {
    // The null address makes a host that accepts no incoming connections. It has room for one
    // peer, and the zeros leave bandwidth unlimited.
    host_ = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
    ENetAddress a{};
    enet_address_set_host(&a, "127.0.0.1");
    a.port = port;
    // This only starts the handshake. The connected flag turns true in a later Poll, and the other
    // side must be polled too for that to happen.
    peer_ = enet_host_connect(host_, &a, wire::kChannelCount, 0);
  }
  void Poll() {
    if (!host_) return;
    ENetEvent ev;
    // The zero timeout keeps this from blocking, and the loop drains all waiting events before it
    // returns.
    while (enet_host_service(host_, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        disconnected = true;
        // The number the other side gave with its disconnect. ENet reports 0 when the connection
        // timed out.
        goodbye = ev.data;
        // Makes later Send calls do nothing and keeps the destructor from disconnecting a peer
        // that is already gone.
        peer_ = nullptr;
      }
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        // Copied by length because a message may hold zero bytes. The received packet belongs to
        // this code, so it is destroyed after the copy.
        packets.emplace_back(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
      }
    }
    enet_host_flush(host_);
  }
  void Send(const std::string& bytes, bool stream = false) {
    if (!peer_) return;
    // ENet copies the bytes, so the caller's string may go away. Stream packets have no reliable
    // flag and may be lost, whereas room messages are resent until acknowledged.
    ENetPacket* p =
        enet_packet_create(bytes.data(), bytes.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
    enet_peer_send(peer_, stream ? wire::kStreamChannel : wire::kRoomChannel, p);
    enet_host_flush(host_);
  }
  // The first byte of a packet is its message type. Empty packets are skipped before that byte is
  // read.
  int Count(Msg type) const {
    int n = 0;
    for (auto& p : packets)
      if (!p.empty() && static_cast<uint8_t>(p[0]) == static_cast<uint8_t>(type)) ++n;
    return n;
  }
  // The refusals, as their codes.
  std::vector<net::RefusalCode> Refusals(bool countedOnly = true) const {
    std::vector<net::RefusalCode> out;
    for (auto& p : packets) {
      if (p.empty() || static_cast<uint8_t>(p[0]) != static_cast<uint8_t>(Msg::Refused)) continue;
      // The reader has no random access here, so fields are taken in wire order: type, code, text,
      // counted flag. The text is read only to reach the flag behind it.
      wire::Reader r(p.data(), p.size());
      r.Int(0, 255);
      auto code = static_cast<net::RefusalCode>(r.Int(0, 1000));
      r.Str(1024);
      bool counted = r.Bool();
      // By default refusals without the counted flag are left out; passing false returns both
      // kinds.
      if (counted || !countedOnly) out.push_back(code);
    }
    return out;
  }
  // Stays 0 until RawJoin reads the number from a Joined message.
  int actor = 0;
  bool connected = false, disconnected = false;
  uint32_t goodbye = 0;
  std::vector<std::string> packets;

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

class Harness {
 public:
  explicit Harness(rooms::ServerConfig cfg = QuickConfig()) {
    rooms::ServerLog::SetQuiet(std::getenv("DM_ROOMS_LOG") == nullptr);
    // Port 0 lets the system choose a free port, so tests running side by side do not collide. It
    // replaces whatever port the caller's config had, and clients must ask port() for the real
    // one.
    cfg.port = 0;
    cfg.publicHost = "127.0.0.1";
    server_ = std::make_unique<rooms::RoomServer>(cfg, Catalogue(), rooms::MakeLocalDirectory());
    std::string why;
    // A constructor cannot use the fatal assertions, which return from the function, so the
    // failure is recorded and construction goes on.
    if (!server_->Start(&why)) ADD_FAILURE() << "the service does not start: " << why;
  }
  ~Harness() {
    // Clients go first, while the service they are connected to still exists, and the log's quiet
    // setting is restored last.
    clients_.clear();
    raws_.clear();
    if (server_) server_->Shutdown();
    rooms::ServerLog::SetQuiet(false);
  }
  // Short intervals keep waits brief. The peer timeout of 1000 ms is well inside PumpUntil's
  // default of 5 seconds.
  static rooms::ServerConfig QuickConfig() {
    rooms::ServerConfig c;
    c.lobbyInterval = 0.01;
    c.playerCountInterval = 0.01;
    c.peerTimeoutMs = 1000;
    return c;
  }
  uint16_t port() const { return server_->port(); }
  rooms::RoomServer& server() { return *server_; }

  struct Peer {
    std::unique_ptr<net::Client> client;
    Recorder rec;
    bool polled = true;  // a client that stops polling goes silent, as a crashed one would
    net::Client* operator->() { return client.get(); }
  };

  // A connected client with an identity (ready when this returns).
  Peer& Add(const std::string& nick, const std::string& userId, int timeoutMs = 2000) {
    auto p = std::make_unique<Peer>();
    net::ClientConfig cfg;
    cfg.timeoutMs = timeoutMs;
    cfg.friendLookupInterval = 0.05;
    p->client = std::make_unique<net::Client>(cfg);
    // The listener is registered before Connect so the earliest callbacks are recorded. Its
    // address stays valid because the Peer lives on the heap.
    p->client->AddListener(&p->rec);
    p->client->SetNickname(nick);
    p->client->SetUserId(userId);
    p->client->Connect("127.0.0.1", port());
    Peer& ref = *p;
    // PumpOnce polls only clients in this list, so the move must come before the wait. The
    // reference taken above survives it, and also later growth of the list.
    clients_.push_back(std::move(p));
    EXPECT_TRUE(PumpUntil([&] { return ref.client->IsConnectedAndReady(); }))
        << nick << " never connected";
    return ref;
  }

  // A raw client past its hello and identity.
  RawPeer& AddRaw(const std::string& nick, const std::string& userId) {
    auto r = std::make_unique<RawPeer>();
    r->Connect(port());
    RawPeer& ref = *r;
    raws_.push_back(std::move(r));
    EXPECT_TRUE(PumpUntil([&] { return ref.connected; }));
    // Both messages go out back to back on the reliable room channel, which keeps their order. The
    // Welcome is awaited only after the second.
    ref.Send(wire::Writer(Msg::Hello).Int(wire::kProtocolVersion).Take());
    ref.Send(wire::Writer(Msg::Identify).Str(nick).Str(userId).Take());
    EXPECT_TRUE(PumpUntil([&] { return ref.Count(Msg::Welcome) > 0; }));
    return ref;
  }
  // The raw client joins (or makes) a room and learns its player number.
  void RawJoin(RawPeer& r, const std::string& room, const net::RoomOptions* create = nullptr,
               const net::Properties& props = {}) {
    // Packets are never cleared, so a peer that joined before still holds its old Joined message.
    // With one already there, the wait ends at two.
    int before = r.Count(Msg::Joined);
    if (create) {
      wire::Writer w(Msg::CreateOrJoin);
      // The order is the wire format: name, player limit, two flags, room properties, then the
      // player's own properties.
      w.Str(room).Int(create->maxPlayers).Bool(true).Bool(true).Props(create->props).Props(props);
      r.Send(w.Take());
    } else {
      r.Send(wire::Writer(Msg::Join).Str(room).Props(props).Take());
    }
    EXPECT_TRUE(PumpUntil([&] { return r.Count(Msg::Joined) > before; }));
    // Goes through all stored packets, so the last Joined message wins and actor belongs to the
    // newest room.
    for (auto& p : r.packets)
      if (static_cast<uint8_t>(p[0]) == static_cast<uint8_t>(Msg::Joined)) {
        // The player number comes after the type and six other fields, which are read in order and
        // dropped.
        wire::Reader rd(p.data(), p.size());
        rd.Bool();
        rd.Str(256);
        rd.Int(0, 1000);
        rd.Bool();
        rd.Bool();
        rd.Props(64, 16384);
        r.actor = static_cast<int>(rd.Int(1, 100000));
      }
  }

  // The first service poll produces answers the clients can read in this round, and the second
  // takes in what they have just sent.
  void PumpOnce() {
    server_->Poll(0);
    for (auto& c : clients_)
      if (c->polled) c->client->Poll();
    for (auto& r : raws_) r->Poll();
    server_->Poll(0);
  }
  // Returns true as soon as the condition holds after a pump. At the deadline it is checked once
  // more, so even a zero wait evaluates it.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 5) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      PumpOnce();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  // Lets traffic settle: everything sent has had time to arrive and be answered.
  void Settle(double seconds = 0.1) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      PumpOnce();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }

 private:
  std::unique_ptr<rooms::RoomServer> server_;
  std::vector<std::unique_ptr<Peer>> clients_;
  std::vector<std::unique_ptr<RawPeer>> raws_;
};

}  // namespace roomstest
