// The network kit: the game's side of our room service (dentmoor-rooms), on the engine.
//
// What the game may rely on (tests/platform/network_test.cpp and network_client_test.cpp
// prove each point; the service's own rules are in server/referee.h):
//
// Connection
// - Network::ConnectUsingSettings connects to the setting "net.server" ("HOST:PORT", default
//   "127.0.0.1:5055"). With no service answering within "net.timeout_ms" (default 5000) every
//   NetworkCallbacks hears OnDisconnected(CannotConnect); a malformed setting is one alert and
//   a false return. Connecting while connecting or connected does nothing.
// - The identity (Network::SetNickName, Network::SetUserId) may be set before or after the
//   connection; the service needs it before a room can be joined.
//
// The main loop
// - Everything the service says is delivered from the engine's frame hooks (step 3 of a
//   frame): the callbacks of NetworkCallbacks components (active and enabled, in creation
//   order), remote calls and state streams. No other thread ever runs game code.
// - Network::LoadLevel loads a scene by name and holds the service's messages from then until
//   the scene stands (its objects have had their first frame); then they are delivered in the
//   order they came. State streams that arrive meanwhile are dropped.
//
// Rooms
// - The player list is in join order, the same on every client; player numbers are never
//   reused in a room. The master is the room's creator, then, whenever the master leaves, the
//   earliest-joined player left: every client switches in the same order.
// - Player properties set outside a room go with the join; set in a room they change here at
//   once, then come back from the service to everyone in room order
//   (OnPlayerPropertiesUpdate). Network::SetPlayerPropertyLocally changes this client's copy
//   only.
// - A late joiner receives the room, its players with their properties, the live objects, the
//   destroyed scene views and the buffered calls, in that order, before anything newer.
// - Leaving (or losing) the room destroys every network object here; scene views stay.
//
// Objects and views
// - A NetworkView is a component. Scene views carry the ids their scene gives them (1 to
//   99999, the same on every client); views of instantiated objects get ids from the creating
//   player's range, in hierarchy order (depth first, the object first), so every copy agrees.
// - Network::Instantiate makes a player object owned and controlled by this client, at once
//   here, then everywhere; it goes when its owner leaves. Network::InstantiateRoomObject (the
//   master only) makes a room object controlled by whoever is master. Network::Destroy is at
//   once here, then everywhere; the service forgets the object and its buffered calls.
// - Templates are found in the pool (Network::RegisterTemplate) first, then among the engine's
//   templates by the same name.
//
// Remote calls and streams
// - NetworkView::RPC calls a method by name on the components of the view's object (those
//   derived from NetworkCallbacks that registered it with RegisterRpc), with typed positional
//   arguments: all through the service (every client, the sender too, in one order), the
//   others, the master, one player, or all buffered (here at once, the others now and every
//   later joiner). A call whose arguments do not fit the method is dropped with one log line.
// - A view that is not Off sends its observed components' state stream (StreamObserver) at
//   "net.stream_rate" per second (default 20) of unscaled game time while this client controls
//   it; other clients read it back in the same order, with the time the service received it.
//   Only the newest packet of a sender counts.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/network/client.h"
#include "platform/network/types.h"

namespace dm {

class NetworkView;

// Who sent a call or a stream, and when the service had it.
struct MessageInfo {
  net::Player sender;
  double timestamp = 0;  // server clock, seconds
  NetworkView* view = nullptr;
};

// The values of one state stream: written in order by the view's controller, read back in the
// same order everywhere else.
class StateStream {
 public:
  explicit StateStream(bool writing) : writing_(writing) {}
  explicit StateStream(std::vector<net::Value> values)
      : writing_(false), values_(std::move(values)) {}
  bool IsWriting() const { return writing_; }
  bool IsReading() const { return !writing_; }

  void SendNext(float v) { values_.emplace_back(v); }
  void SendNext(int32_t v) { values_.emplace_back(v); }
  void SendNext(bool v) { values_.emplace_back(v); }
  void SendNext(Vec3 v);
  void SendNext(Quat q);  // x, y, z, w
  // A value past the end, or of another type, reads as the type's default and marks the
  // stream as overrun.
  float ReceiveFloat();
  int32_t ReceiveInt();
  bool ReceiveBool();
  Vec3 ReceiveVec3();
  Quat ReceiveQuat();
  template <class T>
  void Serialize(T& v) {
    if (writing_)
      SendNext(v);
    else
      v = Receive<T>();
  }
  size_t Count() const { return values_.size(); }
  bool Overrun() const { return overrun_; }
  const std::vector<net::Value>& values() const { return values_; }

 private:
  template <class T>
  T Receive();
  bool writing_;
  std::vector<net::Value> values_;
  size_t next_ = 0;
  bool overrun_ = false;
};
template <>
inline float StateStream::Receive<float>() {
  return ReceiveFloat();
}
template <>
inline int32_t StateStream::Receive<int32_t>() {
  return ReceiveInt();
}
template <>
inline bool StateStream::Receive<bool>() {
  return ReceiveBool();
}
template <>
inline Vec3 StateStream::Receive<Vec3>() {
  return ReceiveVec3();
}
template <>
inline Quat StateStream::Receive<Quat>() {
  return ReceiveQuat();
}

// A component that writes and reads a view's state stream.
class StreamObserver {
 public:
  virtual ~StreamObserver() = default;
  virtual void OnSerializeState(StateStream& stream, const MessageInfo& info) = 0;
};

namespace net::detail {
template <class T>
struct ArgOf;
template <>
struct ArgOf<std::string> {
  static bool From(const Value& v, std::string& o) {
    auto* p = std::get_if<std::string>(&v);
    return p && (o = *p, true);
  }
};
template <>
struct ArgOf<int32_t> {
  static bool From(const Value& v, int32_t& o) {
    auto* p = std::get_if<int32_t>(&v);
    return p && (o = *p, true);
  }
};
template <>
struct ArgOf<float> {
  static bool From(const Value& v, float& o) {
    auto* p = std::get_if<float>(&v);
    return p && (o = *p, true);
  }
};
template <>
struct ArgOf<double> {
  static bool From(const Value& v, double& o) {
    auto* p = std::get_if<double>(&v);
    return p && (o = *p, true);
  }
};
template <>
struct ArgOf<bool> {
  static bool From(const Value& v, bool& o) {
    auto* p = std::get_if<bool>(&v);
    return p && (o = *p, true);
  }
};
template <>
struct ArgOf<FloatArray> {
  static bool From(const Value& v, FloatArray& o) {
    auto* p = std::get_if<FloatArray>(&v);
    return p && (o = *p, true);
  }
};
template <>
struct ArgOf<Value> {
  static bool From(const Value& v, Value& o) {
    o = v;
    return true;
  }
};

template <class... A>
struct Last {
  using type = void;
};
template <class X>
struct Last<X> {
  using type = X;
};
template <class X, class Y, class... R>
struct Last<X, Y, R...> {
  using type = typename Last<Y, R...>::type;
};

template <class T, class... A, size_t... I>
bool CallMember(T* self, void (T::*fn)(A...), const Args& args, const MessageInfo& info,
                std::index_sequence<I...>) {
  using All = std::tuple<std::decay_t<A>...>;
  if (args.size() != sizeof...(I)) return false;
  std::tuple<std::tuple_element_t<I, All>...> values;
  if (!(ArgOf<std::tuple_element_t<I, All>>::From(args[I], std::get<I>(values)) && ...))
    return false;
  if constexpr (sizeof...(I) + 1 == sizeof...(A))
    (self->*fn)(std::get<I>(values)..., info);
  else
    (self->*fn)(std::get<I>(values)...);
  return true;
}
}  // namespace net::detail

// The base of components that hear the service: override the callbacks you need, and register
// the methods other clients may call by name.
class NetworkCallbacks : public Component {
 public:
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(net::DisconnectCause) {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnRoomListUpdate(const std::vector<net::RoomInfo>&) {}
  virtual void OnFriendListUpdate(const std::vector<net::FriendInfo>&) {}
  virtual void OnCreatedRoom() {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(net::JoinError, const std::string&) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const net::Player&) {}
  virtual void OnPlayerLeftRoom(const net::Player&) {}
  virtual void OnMasterClientSwitched(const net::Player&) {}
  virtual void OnPlayerPropertiesUpdate(const net::Player&, const net::Properties&) {}
  virtual void OnRoomPropertiesUpdate(const net::Properties&) {}
  virtual void OnRefused(const net::Refusal&) {}

  // A method others may call by name: void M(args...) or void M(args..., const MessageInfo&),
  // with arguments of std::string, int32_t, float, double, bool, net::FloatArray or net::Value.
  template <class T, class... A>
  void RegisterRpc(const std::string& name, void (T::*fn)(A...)) {
    T* self = static_cast<T*>(this);
    constexpr bool withInfo =
        sizeof...(A) > 0 &&
        std::is_same_v<std::decay_t<typename net::detail::Last<A...>::type>, MessageInfo>;
    constexpr size_t values = sizeof...(A) - (withInfo ? 1 : 0);
    rpcs_[name] = [self, fn](const net::Args& args, const MessageInfo& info) {
      return net::detail::CallMember(self, fn, args, info, std::make_index_sequence<values>{});
    };
  }
  bool HasRpc(const std::string& name) const { return rpcs_.count(name) > 0; }
  // Runs a registered method; false when none has the name or the arguments do not fit it.
  bool InvokeRpc(const std::string& name, const net::Args& args, const MessageInfo& info);
  // The view on this object, or on its nearest ancestor that has one.
  NetworkView* view() const;

 private:
  std::map<std::string, std::function<bool(const net::Args&, const MessageInfo&)>> rpcs_;
};

enum class ViewSync { Off, Unreliable, UnreliableOnChange };
enum class ViewOwnership { Fixed, Transferable };

class NetworkView final : public Component {
 public:
  // Scene views: the id the scene gives. Instantiated objects: set by the kit.
  int viewId = 0;
  ViewSync synchronization = ViewSync::Off;
  ViewOwnership ownership = ViewOwnership::Fixed;
  std::vector<Ref<Component>> observed;

  void AddObserved(Component* c);
  bool IsObserved(const Component* c) const;

  bool IsSceneView() const { return net::Client::IsSceneViewId(viewId) && !instantiated_; }
  bool IsRoomView() const;  // a room object or a scene view
  bool IsInstantiated() const { return instantiated_; }
  const std::string& prefabName() const { return prefab_; }
  int OwnerActor() const;       // 0 for room objects and scene views, -1 when unknown
  int ControllerActor() const;  // the owner, or the master for room views
  const net::Player* Owner() const;
  const net::Player* Controller() const;
  // This client controls the view (and is in its room).
  bool IsMine() const;

  // Remote calls by name on the view's object.
  bool RPC(const std::string& name, net::RpcTarget target, const net::Args& args = {});
  bool RPC(const std::string& name, const net::Player& player, const net::Args& args = {});

  void OnCreate() override;
  void OnDestroy() override;

 private:
  friend struct NetworkKitAccess;
  bool instantiated_ = false;
  bool registered_ = false;
  std::string prefab_;
};

namespace Network {
// Connection and identity.
bool ConnectUsingSettings();
bool Connect(const std::string& host, uint16_t port);
void Disconnect();
bool IsConnected();
bool IsConnectedAndReady();
void SetNickName(const std::string& nickname);
const std::string& NickName();
void SetUserId(const std::string& userId);
const std::string& UserId();

// The lobby.
bool JoinLobby();
bool LeaveLobby();
bool InLobby();
const std::map<std::string, net::RoomInfo>& RoomList();
int CountOfPlayers();  // on the whole service
bool FindFriends(const std::vector<std::string>& userIds);

// Rooms. `becomeInactive` is accepted and means nothing: a leave is final.
bool JoinOrCreateRoom(const std::string& name, const net::RoomOptions& options);
bool JoinRoom(const std::string& name);
bool LeaveRoom(bool becomeInactive = true);
bool InRoom();
const net::Room* CurrentRoom();
const net::Player* LocalPlayer();
const net::Player* FindPlayer(int actor);
std::vector<net::Player> PlayerList();  // join order
bool IsMasterClient();
const net::Player* MasterClient();
bool SetLocalPlayerProperties(const net::Properties& changed);
const net::Properties& LocalPlayerProperties();
bool SetPlayerProperties(int actor, const net::Properties& changed);
void SetPlayerPropertyLocally(int actor, const std::string& key, const net::Value& value);
bool HideRoom();
bool CloseRoom();

// Clock.
int GetPing();
double Time();

// Scenes: loads by name, holding the service's messages until the scene stands.
bool LoadLevel(const std::string& scene);
bool IsMessageQueueRunning();

// Objects.
void RegisterTemplate(const std::string& name, TemplateRef t);
bool HasTemplate(const std::string& name);
GameObject* Instantiate(const std::string& prefab, Vec3 position, Quat rotation);
GameObject* InstantiateRoomObject(const std::string& prefab, Vec3 position, Quat rotation);
bool Destroy(GameObject* go);
bool RemoveBufferedCalls();
std::vector<NetworkView*> Views();
NetworkView* GetView(int viewId);

// Plain listeners (code that is not a component) and the client itself (tests).
void AddListener(net::Listener* l);
void RemoveListener(net::Listener* l);
net::Client& client();
}  // namespace Network

}  // namespace dm
