// The room service's client: one connection, the lobby, one room, its players and objects.
// It knows nothing of the engine (platform/network.h puts it on the engine's main loop), so a
// test or a load bench can run many in one process.
//
// What a caller may rely on (tests/platform/network_client_test.cpp proves each point):
// - Nothing runs behind the caller's back: the service's messages are read and delivered, in
//   the order the service sent them, only inside Poll(), on the thread that calls it.
// - Callbacks and the state they report agree: when a callback runs, the room, its players,
//   their properties and the master are as the service had them when it sent that message.
// - Hold(true) stops delivery after the message being delivered; the messages that arrive
//   meanwhile wait and are delivered in order once Hold(false). State streams that arrive
//   while held are dropped (the next packet replaces them anyway).
// - A local change is seen at once: our own property set, instantiation, destruction, leave
//   and disconnect change what this client reports before the service answers. A property
//   set goes through the service and comes back to everyone, this client too, in room order.
// - Connect while connecting or connected does nothing. A room hosted by another process of
//   the same service (a shared directory) is joined by moving the connection there; the
//   caller sees only the join.
// - After leaving a room the client is back in the lobby when it was there before the join.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/network/types.h"

struct _ENetHost;
struct _ENetPeer;

namespace dm::net {

// View ids: scene views keep the ids the scene gives them (1 to 99999); a player's objects,
// and the room objects it makes as master, take ids from its own range (player number times
// kViewIdsPerPlayer, upwards), so ids never collide and never need the service to hand them
// out.
inline constexpr int kViewIdsPerPlayer = 100000;
inline constexpr int kMaxPlayerNumber = 21000;  // keeps every id in 32 bits

// Limits the service holds every client to; the kit keeps within them on its own side.
inline constexpr size_t kMaxNicknameBytes = 128;
inline constexpr size_t kMaxUserIdChars = 8;       // the game's ids are 1-8 hex digits
inline constexpr size_t kChatInputMaxChars = 100;  // what the chat's input field lets through
inline constexpr size_t kMaxChatTextBytes = 512;   // the service's cap: above 100 4-byte chars
inline constexpr int kMaxFriendIds = 64;           // per lookup (the game keeps 30 friends)
inline constexpr size_t kMaxStreamValues = 400;

// A network object: a template instantiated on every client under the same view ids.
struct ObjectInfo {
  int firstViewId = 0;
  int viewCount = 1;
  std::string prefab;
  int owner = kRoomActor;  // 0 for a room object
  int creator = 0;
  float pos[3] = {0, 0, 0};
  float rot[4] = {0, 0, 0, 1};  // x, y, z, w
  bool isLocal = false;         // made by this client
};

struct RpcCall {
  int viewId = 0;
  std::string name;
  Args args;
  int sender = 0;
  double serverTime = 0;  // when the service received it
};

struct StreamPacket {
  int viewId = 0;
  uint32_t sequence = 0;
  int sender = 0;
  double serverTime = 0;  // when the service received it
  std::vector<Value> values;
};

// Everything the client reports. Override what you need.
class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause) {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  // The rooms that changed since the last update (the first one after joining the lobby lists
  // them all).
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>&) {}
  virtual void OnPlayerCountUpdate(int /*playersOnService*/) {}
  virtual void OnCreatedRoom() {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(JoinError, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const Player&) {}
  // The player is already out of the list.
  virtual void OnPlayerLeftRoom(const Player&) {}
  virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
  virtual void OnPlayerPropertiesUpdate(const Player&, const Properties& /*changed*/) {}
  // The room's flags changed ("visible", "open" as booleans).
  virtual void OnRoomPropertiesUpdate(const Properties& /*changed*/) {}
  virtual void OnFriendListUpdate(const std::vector<FriendInfo>&) {}
  // The service dropped one of this client's messages.
  virtual void OnRefused(const Refusal&) {}
  // Room traffic about objects (the engine side turns it into objects and calls).
  virtual void OnInstantiate(const ObjectInfo&) {}
  virtual void OnDestroyObject(int /*viewId*/) {}
  virtual void OnSceneViewsDestroyed(const std::vector<int>& /*viewIds*/) {}
  virtual void OnRpc(const RpcCall&) {}
  virtual void OnStream(const StreamPacket&) {}
};

struct ClientConfig {
  // The service is given up after this long without an answer (also when connecting).
  int timeoutMs = 10000;
  double pingInterval = 1.0;          // seconds between clock and ping probes
  double friendLookupInterval = 0.5;  // at most one lookup in flight and one per interval
};

// A room as this client sees it.
struct Room {
  std::string name;
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
  Properties props;
  std::vector<Player> players;  // in join order
  int master = 0;
  int playerCount() const { return static_cast<int>(players.size()); }
  const Player* Find(int actor) const;
};

enum class ConnState { Disconnected, Connecting, Connected };

class Client {
 public:
  explicit Client(ClientConfig config = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Identity, sent on connecting and again when changed while connected. A client connected
  // without one can see the lobby and the player count but cannot join a room.
  void SetNickname(const std::string& nickname);
  void SetUserId(const std::string& userId);
  const std::string& nickname() const { return nickname_; }
  const std::string& userId() const { return userId_; }

  // Taken up by the next Connect.
  ClientConfig& config() { return config_; }

  // "HOST:PORT" (a name or an IPv4 address, port 1-65535).
  static bool ParseAddress(const std::string& text, std::string* host, uint16_t* port);
  // False (and nothing started) when the address cannot be used or no socket can be opened;
  // otherwise the outcome comes as OnConnectedToMaster or OnDisconnected(CannotConnect).
  bool Connect(const std::string& host, uint16_t port);
  void Disconnect();
  ConnState state() const { return state_; }
  bool IsConnected() const { return state_ != ConnState::Disconnected; }
  bool IsConnectedAndReady() const { return state_ == ConnState::Connected && ready_; }

  bool JoinLobby();
  bool LeaveLobby();
  bool InLobby() const { return inLobby_; }
  // Every listed room by name, as the lobby last said.
  const std::map<std::string, RoomInfo>& RoomList() const { return roomList_; }
  int PlayersOnService() const { return playersOnService_; }

  // The local player's properties go with the join request.
  bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options);
  bool JoinRoom(const std::string& name);
  bool LeaveRoom();
  bool InRoom() const { return room_ != nullptr; }
  const Room* CurrentRoom() const { return room_.get(); }
  const Player* LocalPlayer() const;
  int LocalActor() const { return actor_; }
  bool IsMasterClient() const;
  const Player* Master() const;

  // The local player's properties: outside a room they wait for the next join; in a room they
  // are set here at once and sent.
  const Properties& LocalProperties() const { return localProps_; }
  bool SetLocalPlayerProperties(const Properties& changed);
  // Another player's (the service decides whether this client may).
  bool SetPlayerProperties(int actor, const Properties& changed);
  // Changes this client's copy only; nothing is sent.
  void SetPlayerPropertyLocally(int actor, const std::string& key, const Value& value);
  // One way: a hidden room leaves the lobby's list (it can still be joined by name); a closed
  // room takes nobody new.
  bool HideRoom();
  bool CloseRoom();

  // Round trip in milliseconds, and the service's clock in seconds (the same for every client
  // of the room).
  int Ping() const { return ping_; }
  double ServerTime() const;

  // The answer comes as OnFriendListUpdate. A lookup asked while one is in flight (or sooner
  // than the interval) waits; a newer one replaces it.
  bool FindFriends(const std::vector<std::string>& userIds);

  // Objects. Views of this client's own objects take ids from its range.
  int AllocateViewIds(int count);
  // Sends an object made here; it is in Objects() at once.
  bool SendInstantiate(const ObjectInfo& obj);
  // Destroys an object (by any of its view ids) or a scene view; gone here at once.
  bool SendDestroy(int viewId);
  bool SendRpc(int viewId, const std::string& name, RpcTarget target, int targetActor,
               const Args& args);
  bool RemoveOwnBufferedCalls();
  bool SendStream(int viewId, const std::vector<Value>& values);
  const std::map<int, ObjectInfo>& Objects() const { return objects_; }
  // The object holding a view, or null (scene views have none).
  const ObjectInfo* ObjectOfView(int viewId) const;
  // Who controls a view: its owner, or the master for room objects and scene views; -1 when
  // this client knows no such view.
  int ViewController(int viewId) const;
  int ViewOwner(int viewId) const;
  static bool IsSceneViewId(int viewId) { return viewId > 0 && viewId < kViewIdsPerPlayer; }

  void Poll();
  void Hold(bool hold) { hold_ = hold; }
  bool held() const { return hold_; }

  void AddListener(Listener* l);
  void RemoveListener(Listener* l);

 private:
  struct Incoming;
  struct Connection;
  void StartConnection(const std::string& host, uint16_t port);
  void ServiceConnection(Connection& c, bool current);
  void OnPacket(const uint8_t* data, size_t size);
  void OnConnectionLost(uint32_t goodbye, bool everConnected);
  void Send(const std::string& bytes, bool stream = false);
  void SendHello();
  void SendIdentity();
  void SendJoin();
  void Deliver();
  void Apply(Incoming& in);
  void Queue(Incoming in);
  void DropRoomTraffic();
  void ClearRoomLocally();
  void Tick(double now);
  template <class F>
  void Emit(F f);
  Player* FindPlayer(int actor);
  void RemoveObject(int firstViewId);

  ClientConfig config_;
  std::string nickname_, userId_;
  ConnState state_ = ConnState::Disconnected;
  bool ready_ = false;
  std::unique_ptr<Connection> conn_;
  std::vector<std::unique_ptr<Connection>> closing_;
  std::deque<std::unique_ptr<Incoming>> queue_;
  std::vector<Listener*> listeners_;
  bool hold_ = false;
  bool delivering_ = false;

  bool inLobby_ = false;
  bool lobbyWanted_ = false;  // back to the lobby after a room
  std::map<std::string, RoomInfo> roomList_;
  int playersOnService_ = 0;

  std::unique_ptr<Room> room_;
  bool joining_ = false;
  bool leaving_ = false;
  int actor_ = 0;
  int nextViewId_ = 0;
  Properties localProps_;
  Properties propsAfterJoin_;                  // set while a join was under way
  std::map<int, ObjectInfo> objects_;          // by first view id
  std::unordered_map<int, int> viewToObject_;  // view id -> first view id
  std::unordered_map<int, uint32_t> lastStreamSeq_;
  std::unordered_map<int, int> lastStreamSender_;
  std::unordered_map<int, uint32_t> sendSeq_;

  // A join being made, kept to repeat it on the process that hosts the room.
  struct PendingJoin {
    bool create = false;
    std::string name;
    RoomOptions options;
    int hops = 0;
  };
  std::unique_ptr<PendingJoin> pendingJoin_;
  bool redirecting_ = false;

  int ping_ = 0;
  double clockOffset_ = 0;  // server time - local time
  double bestRtt_ = 1e9;
  double helloSentAt_ = 0;
  double nextPingAt_ = 0;
  std::vector<std::string> queuedLookup_;
  bool lookupQueued_ = false;
  bool lookupInFlight_ = false;
  double nextLookupAt_ = 0;
};

}  // namespace dm::net
