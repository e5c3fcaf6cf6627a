// The room service: one process holding many rooms, on one ENet port.
//
// Order: every message a client sends on the room channel is handled in the order it arrived,
// and everything it causes goes out at once, on each receiver's room channel, so every client
// sees room traffic in the one order the service gave it.
//
// A join answers, in order: the room (its options, properties, players and master), then its
// live objects in creation order, the scene views its master destroyed, and its buffered calls
// in order; then the other players hear of the newcomer. A leave (or a lost connection, or a
// client sent away for breaking the rules): everything it sent before has gone out; its
// objects are destroyed on the others; its buffered calls go; the others hear it left; then,
// when it was the master, the earliest-joined player left becomes master.
//
// Rules (server/referee.h): a message that breaks one is refused and its sender told; a
// client refused kMaxStrikes times within the strike window is disconnected; nothing a refused
// message carried reaches anyone. Every packet is checked against its type's size limit before
// it is parsed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/network/types.h"
#include "server/directory.h"
#include "server/referee.h"
#include "server/room.h"
#include "server/room_catalogue.h"

struct _ENetHost;
struct _ENetPeer;

namespace rooms {

struct ServerConfig {
  std::string bindHost;                  // empty: every address of the machine
  uint16_t port = 5055;                  // 0: a free port (see RoomServer::port)
  std::string publicHost = "127.0.0.1";  // where clients reach this process
  size_t maxClients = 4000;
  int peerTimeoutMs = 10000;  // a silent client is given up after this long
  int maxStrikes = 10;        // refusals within strikeWindow that end a connection
  double strikeWindow = 10;
  double lobbyInterval = 0.2;      // the lobby's room list is sent at most this often
  double playerCountInterval = 2;  // the service's player count likewise
  size_t maxBufferedCalls = 100;   // per room; the oldest go first
  size_t maxRooms = 10000;
};

struct ServerStats {
  uint64_t packetsIn = 0;
  uint64_t streamsIn = 0;
  uint64_t streamsOut = 0;
  uint64_t callsOut = 0;
  uint64_t refused = 0;
  uint64_t kicked = 0;
  size_t clients = 0;
  size_t rooms = 0;
};

class RoomServer {
 public:
  RoomServer(ServerConfig config, RoomCatalogue catalogue, std::unique_ptr<Directory> directory);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Opens the port and joins the directory; false, with why, when either fails.
  bool Start(std::string* why);
  uint16_t port() const { return port_; }
  // Waits up to timeoutMs for traffic, handles everything that came, sends what it caused.
  void Poll(int timeoutMs);
  // Tells every client the service is closing, lets that go out, leaves the directory.
  void Shutdown();
  const ServerStats& stats() const { return stats_; }
  double Now() const;

 private:
  struct Session;
  void OnConnect(_ENetPeer* peer);
  void OnDisconnect(_ENetPeer* peer);
  void OnPacket(Session& s, uint8_t channel, const uint8_t* data, size_t size);
  void Handle(Session& s, uint8_t type, const uint8_t* data, size_t size);
  void Refuse(Session& s, uint8_t type, dm::net::RefusalCode code, const std::string& why,
              bool counted = true);
  void Apply(Session& s, uint8_t type, const Verdict& v);
  void Kick(Session& s, uint32_t goodbye);

  void OnHello(Session& s, const uint8_t* data, size_t size);
  void OnIdentify(Session& s, const uint8_t* data, size_t size);
  void OnJoin(Session& s, bool create, const uint8_t* data, size_t size);
  void JoinRoom(Session& s, Room& room, bool created, dm::net::Properties props);
  void LeaveRoom(Session& s);
  void OnSetPlayerProps(Session& s, const uint8_t* data, size_t size);
  void OnSetRoomFlags(Session& s, const uint8_t* data, size_t size);
  void OnInstantiate(Session& s, const uint8_t* data, size_t size);
  void OnDestroy(Session& s, const uint8_t* data, size_t size);
  void OnRpc(Session& s, const uint8_t* data, size_t size);
  void OnRemoveBuffered(Session& s);
  void OnFriendLookup(Session& s, const uint8_t* data, size_t size);
  void OnPing(Session& s, const uint8_t* data, size_t size);
  void OnStream(Session& s, const uint8_t* data, size_t size);

  void SendTo(Session& s, const std::string& bytes, bool stream = false);
  void SendToRoom(Room& room, const std::string& bytes, int exceptActor = 0, bool stream = false);
  Session* SessionOf(uint64_t id);
  Session* SessionOf(const Room& room, int actor);
  RoomPlayer* PlayerOf(Session& s);

  void RoomChanged(Room& room);
  void PublishRooms();
  void FlushLobby(bool force);
  void SendRoomList(Session& s, const std::vector<dm::net::RoomInfo>& entries);
  void UpdatePresence(const std::string& userId);
  void PushPlayerCount(double now);
  ListedRoom Listing(const Room& room) const;

  ServerConfig config_;
  RoomCatalogue catalogue_;
  Referee referee_;
  std::unique_ptr<Directory> directory_;
  _ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  double start_ = 0;

  std::unordered_map<uint64_t, std::unique_ptr<Session>> sessions_;
  uint64_t nextSession_ = 1;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::map<std::string, bool> dirtyRooms_;  // name -> still exists
  std::map<std::string, dm::net::RoomInfo> lobbySent_;
  bool lobbyDirty_ = false;
  double nextLobbyFlush_ = 0;
  double nextCountPush_ = 0;
  int lastCountPushed_ = -1;
  int helloCount_ = 0;  // clients past their hello: the players on this process
  ServerStats stats_;
};

}  // namespace rooms
