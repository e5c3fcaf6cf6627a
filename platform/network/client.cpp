// The room service's client over ENet.
#include "platform/network/client.h"

#include <enet/enet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/network/enet_library.h"
#include "platform/network/wire.h"

namespace dm::net {

using wire::Msg;

namespace {
// Seconds since the first call, on the steady clock, so a change of the system time cannot move
// timeouts, pings or the clock offset. The value means something only inside this process;
// ServerTime turns it into the service's time.
double Now() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

// Kinds of queued deliveries beyond the wire's message types: notices this client makes.
enum LocalKind : int {
  // These share Incoming::kind with the Msg numbers, so a value here must differ from the message
  // types; Apply tells notices and messages apart by the number alone.
  kLostConnection = 200,
  kLocalDisconnected = 201,
  kLocalLeftRoom = 202,
  kLocalJoinFailed = 203,
};

// The messages that belong to one particular room. Leaving drops them, both queued and newly
// arriving. Joined counts too, because a join may still be answered after the game has given it
// up; Left does not, because it is what ends the leaving state.
bool IsRoomTraffic(int kind) {
  switch (static_cast<Msg>(kind)) {
    case Msg::PlayerEntered:
    case Msg::PlayerLeft:
    case Msg::MasterChanged:
    case Msg::PlayerProps:
    case Msg::RoomFlags:
    case Msg::Instantiated:
    case Msg::Destroyed:
    case Msg::SceneViewsGone:
    case Msg::RpcCall:
    case Msg::StreamData:
    case Msg::Joined:
      return true;
    default:
      return false;
  }
}

Properties ReadProps(wire::Reader& r) {
  return r.Props(64, 16 * 1024);
}

// Position comes before rotation, the order SendInstantiate writes them in. The copies write as
// many floats as were read, so the counts 3 and 4 must fit the arrays in ObjectInfo.
void ReadPose(wire::Reader& r, ObjectInfo& o) {
  auto p = r.Floats(3, 3);
  auto q = r.Floats(4, 4);
  std::copy(p.begin(), p.end(), o.pos);
  std::copy(q.begin(), q.end(), o.rot);
}
}  // namespace

// Null when the number is not in the room. The pointer goes into the player vector, so a player
// entering or leaving can invalidate it; Apply copies a player before handing it to listeners for
// that reason.
const Player* Room::Find(int actor) const {
  for (auto& p : players)
    if (p.actor == actor) return &p;
  return nullptr;
}

// One ENet host with its one peer: the current connection, or an old one saying goodbye.
struct Client::Connection {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  // Negative until a goodbye has begun, then the Now() at which it began. Poll drops a closing
  // connection by this age, and the destructor reads it to know whether the peer still has to be
  // told.
  double closingSince = -1;
  ~Connection() {
    // Without an earlier goodbye the service is told at once, with no wait for an answer. This
    // must come before the host is destroyed, since the peer lives inside the host.
    if (peer && closingSince < 0) enet_peer_disconnect_now(peer, 0);
    if (host) enet_host_destroy(host);
  }
};

// One message from the service (or a notice of this client), decoded when it arrived and
// applied when it is delivered.
struct Client::Incoming {
  int kind = 0;
  // What these hold depends on the kind. For Joined, a is this client's player number, b the
  // player limit, c the master, f1 whether the room was created, f2 open and f3 visible. OnPacket
  // fills them and Apply reads them, so both must change together.
  int a = 0, b = 0, c = 0;
  bool f1 = false, f2 = false, f3 = false;
  double t = 0;
  std::string s1, s2;
  Properties props;
  std::vector<Player> players;
  std::vector<RoomInfo> rooms;
  std::vector<FriendInfo> friends;
  std::vector<int> ids;
  ObjectInfo obj;
  RpcCall rpc;
  StreamPacket stream;
  Refusal refusal;
  DisconnectCause cause = DisconnectCause::None;
};

Client::Client(ClientConfig config) : config_(config) {
  EnetLibrary::Acquire();
}

// Tears the connections down without queueing a notice, so listeners hear nothing from a client
// being destroyed.
Client::~Client() {
  conn_.reset();
  closing_.clear();
}

void Client::AddListener(Listener* l) {
  // A listener added twice is kept once and so hears each event once. The pointer is not owned: it
  // has to be removed before the listener dies.
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end())
    listeners_.push_back(l);
}
void Client::RemoveListener(Listener* l) {
  std::erase(listeners_, l);
}

template <class F>
void Client::Emit(F f) {
  // Callbacks may add or remove listeners, so the loop runs over a copy. The search in the live
  // list skips one removed by an earlier callback before its pointer is used; one added meanwhile
  // hears from the next event on.
  auto snapshot = listeners_;
  for (Listener* l : snapshot)
    if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

// ---------------------------------------------------------------------------------------------
// Identity and connection

void Client::SetNickname(const std::string& nickname) {
  if (nickname == nickname_) return;
  nickname_ = nickname;
  SendIdentity();
}

void Client::SetUserId(const std::string& userId) {
  if (userId == userId_) return;
  userId_ = userId;
  SendIdentity();
}

bool Client::ParseAddress(const std::string& text, std::string* host, uint16_t* port) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  std::string h = text.substr(0, colon), p = text.substr(colon + 1);
  // At most five digits keep the sum at 99999 or less, so it cannot overflow before the range
  // check.
  if (p.size() > 5) return false;
  long v = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > 65535) return false;
  for (char c : h)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'))
      return false;
  *host = h;
  *port = static_cast<uint16_t>(v);
  return true;
}

// True means that an attempt runs or a connection exists, not that the service has answered. The
// outcome comes later through the queue, as OnConnectedToMaster or OnDisconnected. On an early
// false return the unique_ptr frees whatever was made so far, and the client's state is untouched.
bool Client::Connect(const std::string& host, uint16_t port) {
  if (state_ != ConnState::Disconnected) return true;
  ENetAddress addr{};
  if (host.empty() || port == 0 || enet_address_set_host(&addr, host.c_str()) != 0) return false;
  addr.port = port;
  auto c = std::make_unique<Connection>();
  c->host = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
  if (!c->host) return false;
  c->host->maximumPacketSize = wire::kMaxPacket;
  c->peer = enet_host_connect(c->host, &addr, wire::kChannelCount, 0);
  if (!c->peer) return false;
  // The same value serves as ENet's minimum and maximum timeout, so silence is given up after
  // about that long. The ping interval is a quarter of it, held between 50 and 500 ms: 5000 gives
  // 500, 1000 gives 250, and the lowest timeout, 100, gives 50.
  auto ms = static_cast<enet_uint32>(std::max(100, config_.timeoutMs));
  enet_peer_timeout(c->peer, 0, ms, ms);
  enet_peer_ping_interval(c->peer, std::min<enet_uint32>(500, std::max<enet_uint32>(50, ms / 4)));
  conn_ = std::move(c);
  state_ = ConnState::Connecting;
  ready_ = false;
  return true;
}

void Client::StartConnection(const std::string& host, uint16_t port) {
  // Connect does nothing unless the state is Disconnected, and a redirect arrives here while still
  // Connected.
  state_ = ConnState::Disconnected;
  if (!Connect(host, port)) {
    redirecting_ = false;
    auto in = std::make_unique<Incoming>();
    // The join failure is queued ahead of the lost connection, so the game learns why its join
    // ended before OnDisconnected, and the notice for the lost connection then clears the
    // remaining state.
    in->kind = kLocalJoinFailed;
    in->a = static_cast<int>(JoinError::ServiceMoved);
    in->s1 = "the room's service at " + host + ":" + std::to_string(port) + " cannot be reached";
    queue_.push_back(std::move(in));
    auto lost = std::make_unique<Incoming>();
    lost->kind = kLostConnection;
    lost->cause = DisconnectCause::CannotConnect;
    queue_.push_back(std::move(lost));
  }
}

void Client::Disconnect() {
  if (state_ == ConnState::Disconnected && !conn_) return;
  // Taken before the room is cleared below. A join still under way counts as well, so its end is
  // also reported as OnLeftRoom.
  bool wasInRoom = room_ != nullptr || joining_;
  if (conn_) {
    if (conn_->peer && conn_->connected) {
      // ENet sends what is already queued before it disconnects, so the last reliable messages
      // still go out. The connection moves to closing_, where Poll keeps serving it; an attempt
      // that never connected is simply destroyed below.
      enet_peer_disconnect_later(conn_->peer, 0);
      enet_host_flush(conn_->host);
      conn_->closingSince = Now();
      closing_.push_back(std::move(conn_));
    }
    conn_.reset();
  }
  state_ = ConnState::Disconnected;
  ready_ = false;
  redirecting_ = false;
  pendingJoin_.reset();
  ClearRoomLocally();
  joining_ = leaving_ = false;
  propsAfterJoin_.clear();
  inLobby_ = lobbyWanted_ = false;
  roomList_.clear();
  lookupInFlight_ = lookupQueued_ = false;
  // Undelivered messages of the old connection are thrown away. Only the notices made here remain,
  // OnLeftRoom before OnDisconnected, and they reach listeners at the next delivery, not inside
  // this call.
  queue_.clear();
  if (wasInRoom) {
    auto in = std::make_unique<Incoming>();
    in->kind = kLocalLeftRoom;
    queue_.push_back(std::move(in));
  }
  auto in = std::make_unique<Incoming>();
  in->kind = kLocalDisconnected;
  in->cause = DisconnectCause::ClientDisconnect;
  queue_.push_back(std::move(in));
}

// Streams go unreliably on their own channel, so a lost packet never delays calls and room
// messages; the rest is reliable and ordered. Without an established connection the bytes are
// silently dropped, so a true result from the senders below does not prove that anything went out.
void Client::Send(const std::string& bytes, bool stream) {
  if (!conn_ || !conn_->connected) return;
  ENetPacket* p =
      enet_packet_create(bytes.data(), bytes.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
  if (!p) return;
  // ENet takes over the packet only when the send succeeds; otherwise it has to be freed here.
  if (enet_peer_send(conn_->peer, stream ? wire::kStreamChannel : wire::kRoomChannel, p) != 0)
    enet_packet_destroy(p);
}

void Client::SendHello() {
  // Kept for Welcome, which makes its first estimate of the round trip and of the server clock
  // from it.
  helloSentAt_ = Now();
  Send(wire::Writer(Msg::Hello).Int(wire::kProtocolVersion).Take());
}

void Client::SendIdentity() {
  // The service keeps a player's identity for the whole of a room; a change waits for the next
  // time this client is out of one.
  if (!conn_ || !conn_->connected || room_ || (joining_ && !redirecting_) || userId_.empty())
    return;
  Send(wire::Writer(Msg::Identify).Str(nickname_).Str(userId_).Take());
}

void Client::SendJoin() {
  // Works from pendingJoin_ alone, which lives until the join succeeds or fails. That lets the
  // same request go out again after a redirect, with the name replaced and the current player
  // properties.
  if (!pendingJoin_) return;
  auto& j = *pendingJoin_;
  if (j.create) {
    wire::Writer w(Msg::CreateOrJoin);
    w.Str(j.name).Int(j.options.maxPlayers).Bool(j.options.visible).Bool(j.options.open);
    w.Props(j.options.props).Props(localProps_);
    Send(w.Take());
  } else {
    Send(wire::Writer(Msg::Join).Str(j.name).Props(localProps_).Take());
  }
}

// ---------------------------------------------------------------------------------------------
// Lobby and rooms

bool Client::JoinLobby() {
  // Only sends the request. inLobby_ changes when LobbyJoined is delivered, so InLobby may still
  // be false after a true return.
  if (!IsConnectedAndReady() || room_ || joining_ || leaving_) return false;
  Send(wire::Writer(Msg::JoinLobby).Take());
  return true;
}

bool Client::LeaveLobby() {
  if (!IsConnectedAndReady() || !inLobby_) return false;
  Send(wire::Writer(Msg::LeaveLobby).Take());
  return true;
}

bool Client::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
  if (!IsConnectedAndReady() || room_ || joining_ || leaving_ || name.empty()) return false;
  pendingJoin_ = std::make_unique<PendingJoin>();
  pendingJoin_->create = true;
  pendingJoin_->name = name;
  pendingJoin_->options = options;
  joining_ = true;
  // Entering a room ends the lobby stay, so it is remembered here and the lobby is joined again
  // once the service confirms the leave.
  lobbyWanted_ = inLobby_;
  SendJoin();
  return true;
}

bool Client::JoinRoom(const std::string& name) {
  if (!IsConnectedAndReady() || room_ || joining_ || leaving_ || name.empty()) return false;
  pendingJoin_ = std::make_unique<PendingJoin>();
  pendingJoin_->name = name;
  joining_ = true;
  lobbyWanted_ = inLobby_;
  SendJoin();
  return true;
}

// The room is gone here at once, but OnLeftRoom waits for the service's Left. Until that is
// delivered leaving_ stays set, which refuses new joins and keeps late messages of the old room
// out of the queue. It also works on a join not yet answered.
bool Client::LeaveRoom() {
  if (!room_ && !joining_) return false;
  if (conn_ && conn_->connected) Send(wire::Writer(Msg::Leave).Take());
  ClearRoomLocally();
  joining_ = false;
  propsAfterJoin_.clear();
  pendingJoin_.reset();
  leaving_ = true;
  DropRoomTraffic();
  return true;
}

// Forgets everything tied to the room without telling listeners. The flags for joining and leaving
// are left to the caller, and localProps_ is kept so that the player's properties go with the next
// join.
void Client::ClearRoomLocally() {
  room_.reset();
  objects_.clear();
  viewToObject_.clear();
  lastStreamSeq_.clear();
  lastStreamSender_.clear();
  sendSeq_.clear();
  actor_ = 0;
  nextViewId_ = 0;
}

void Client::DropRoomTraffic() {
  // Messages can be waiting when the game leaves, for instance while a level load holds them. Left
  // in the queue, they could be applied to the next room.
  std::erase_if(queue_,
                [](const std::unique_ptr<Incoming>& in) { return IsRoomTraffic(in->kind); });
}

const Player* Client::LocalPlayer() const {
  return room_ ? room_->Find(actor_) : nullptr;
}

bool Client::IsMasterClient() const {
  return room_ && room_->master == actor_ && actor_ != 0;
}

const Player* Client::Master() const {
  return room_ ? room_->Find(room_->master) : nullptr;
}

Player* Client::FindPlayer(int actor) {
  if (!room_) return nullptr;
  for (auto& p : room_->players)
    if (p.actor == actor) return &p;
  return nullptr;
}

bool Client::SetLocalPlayerProperties(const Properties& changed) {
  // Merges by key: keys not named keep their values. Outside a room this is all that happens, and
  // the values travel with the next join. In a room they change here before the service answers,
  // without a callback; OnPlayerPropertiesUpdate follows when they come back.
  for (auto& [k, v] : changed) localProps_[k] = v;
  // The join already went with the old values: these follow once the room stands.
  if (joining_)
    for (auto& [k, v] : changed) propsAfterJoin_[k] = v;
  if (!room_) return true;
  if (Player* me = FindPlayer(actor_))
    for (auto& [k, v] : changed) me->props[k] = v;
  Send(wire::Writer(Msg::SetPlayerProps).Int(actor_).Props(changed).Take());
  return true;
}

bool Client::SetPlayerProperties(int actor, const Properties& changed) {
  // This client's own number takes the local path, so that localProps_ stays in step with the
  // room's copy and later joins carry the new values.
  if (actor == actor_ && room_) return SetLocalPlayerProperties(changed);
  Player* p = FindPlayer(actor);
  if (!p) return false;
  for (auto& [k, v] : changed) p->props[k] = v;
  Send(wire::Writer(Msg::SetPlayerProps).Int(actor).Props(changed).Take());
  return true;
}

void Client::SetPlayerPropertyLocally(int actor, const std::string& key, const Value& value) {
  if (Player* p = FindPlayer(actor)) p->props[key] = value;
}

bool Client::HideRoom() {
  if (!room_) return false;
  // A message goes only when the flag really changes. The request holds visible, then open, with
  // nil for the one left alone; the incoming RoomFlags holds open first. As the flag is already
  // changed here, an answer with the same values raises no OnRoomPropertiesUpdate on this client.
  if (room_->visible) {
    room_->visible = false;
    Send(wire::Writer(Msg::SetRoomFlags).Bool(false).Nil().Take());
  }
  return true;
}

bool Client::CloseRoom() {
  if (!room_) return false;
  if (room_->open) {
    room_->open = false;
    Send(wire::Writer(Msg::SetRoomFlags).Nil().Bool(false).Take());
  }
  return true;
}

double Client::ServerTime() const {
  return Now() + clockOffset_;
}

bool Client::FindFriends(const std::vector<std::string>& userIds) {
  if (!IsConnectedAndReady()) return false;
  // A new list replaces one still waiting, and ids beyond kMaxFriendIds are cut off. The direct
  // Tick sends the lookup at once when none is in flight and the interval has passed; otherwise a
  // later Poll sends it.
  queuedLookup_.assign(userIds.begin(),
                       userIds.begin() + std::min<size_t>(userIds.size(), kMaxFriendIds));
  lookupQueued_ = true;
  Tick(Now());
  return true;
}

// ---------------------------------------------------------------------------------------------
// Objects, calls and streams

int Client::AllocateViewIds(int count) {
  if (!room_ || count < 1 || actor_ <= 0) return 0;
  // With K for kViewIdsPerPlayer, player 2 hands out 2K+1 up to 3K-1, so ranges of different
  // players never meet. A block is given whole or not at all. Zero means failure, and ids are not
  // handed back while the room lasts.
  if (nextViewId_ + count > (actor_ + 1) * kViewIdsPerPlayer) return 0;
  int id = nextViewId_;
  nextViewId_ += count;
  return id;
}

bool Client::SendInstantiate(const ObjectInfo& obj) {
  // A failed AllocateViewIds gives 0 and is refused here.
  if (!room_ || obj.firstViewId <= 0 || obj.viewCount < 1) return false;
  ObjectInfo o = obj;
  o.isLocal = true;
  o.creator = actor_;
  if (o.owner != kRoomActor) o.owner = actor_;
  wire::Writer w(Msg::Instantiate);
  w.Int(o.firstViewId).Int(o.viewCount).Str(o.prefab).Bool(o.owner == kRoomActor);
  w.Floats(o.pos, 3).Floats(o.rot, 4);
  std::string bytes = w.Take();
  // The size is checked before anything is recorded, so a refused object leaves no trace in the
  // maps.
  if (bytes.size() > wire::ClientLimit(static_cast<uint8_t>(Msg::Instantiate))) return false;
  objects_[o.firstViewId] = o;
  // Each view id points to the object's first one: first id 205 with 3 views maps 205, 206 and 207
  // to 205. objects_ is keyed by the first id only, so both maps have to be changed together.
  for (int i = 0; i < o.viewCount; ++i) viewToObject_[o.firstViewId + i] = o.firstViewId;
  Send(bytes);
  return true;
}

// Expects the object's first view id; another of its ids, or an unknown one, does nothing. The
// stream counters go too, so that they do not outlive the views.
void Client::RemoveObject(int firstViewId) {
  auto it = objects_.find(firstViewId);
  if (it == objects_.end()) return;
  for (int i = 0; i < it->second.viewCount; ++i) {
    viewToObject_.erase(firstViewId + i);
    lastStreamSeq_.erase(firstViewId + i);
    lastStreamSender_.erase(firstViewId + i);
  }
  objects_.erase(it);
}

bool Client::SendDestroy(int viewId) {
  if (!room_) return false;
  auto it = viewToObject_.find(viewId);
  // The id of a child view destroys the whole object, and the service is given the first id. A
  // scene view has no entry here, so it is only announced; an unknown id outside the scene range
  // is refused.
  if (it != viewToObject_.end()) {
    int first = it->second;
    RemoveObject(first);
    viewId = first;
  } else if (!IsSceneViewId(viewId)) {
    return false;
  }
  Send(wire::Writer(Msg::Destroy).Int(viewId).Take());
  return true;
}

bool Client::SendRpc(int viewId, const std::string& name, RpcTarget target, int targetActor,
                     const Args& args) {
  if (!room_) return false;
  wire::Writer w(Msg::Rpc);
  w.Int(viewId).Str(name).Int(static_cast<int>(target)).Int(targetActor).Values(args);
  std::string bytes = w.Take();
  // An oversized call is refused here with false, before it reaches the service.
  if (bytes.size() > wire::ClientLimit(static_cast<uint8_t>(Msg::Rpc))) return false;
  Send(bytes);
  return true;
}

bool Client::RemoveOwnBufferedCalls() {
  if (!room_) return false;
  Send(wire::Writer(Msg::RemoveBuffered).Take());
  return true;
}

bool Client::SendStream(int viewId, const std::vector<Value>& values) {
  if (!room_ || values.size() > kMaxStreamValues) return false;
  for (auto& v : values)
    if (!wire::IsFinite(v)) return false;
  wire::Writer w(Msg::Stream);
  // Numbers run per view and start at 1, since a new map entry is zero. A packet refused below for
  // its size leaves a gap, which does no harm: receivers only ask whether a number is newer.
  w.Int(viewId).Int(++sendSeq_[viewId]).Values(values);
  std::string bytes = w.Take();
  if (bytes.size() > wire::ClientLimit(static_cast<uint8_t>(Msg::Stream))) return false;
  Send(bytes, true);
  return true;
}

const ObjectInfo* Client::ObjectOfView(int viewId) const {
  auto it = viewToObject_.find(viewId);
  if (it == viewToObject_.end()) return nullptr;
  // The lookup with at() relies on both maps being kept in step; a view without its object would
  // throw.
  return &objects_.at(it->second);
}

int Client::ViewOwner(int viewId) const {
  if (const ObjectInfo* o = ObjectOfView(viewId)) return o->owner;
  if (IsSceneViewId(viewId)) return kRoomActor;
  return -1;
}

int Client::ViewController(int viewId) const {
  int owner = ViewOwner(viewId);
  if (owner < 0) return -1;
  // Room objects and scene views follow the master at the moment of asking. With master 3 the
  // answer is 3, and after a switch to 5 it is 5, with nothing stored per view.
  if (owner == kRoomActor) return room_ ? room_->master : -1;
  return owner;
}

// ---------------------------------------------------------------------------------------------
// Receiving

void Client::Poll() {
  double now = Now();
  if (conn_) ServiceConnection(*conn_, true);
  // With current false, ServiceConnection never changes closing_, so this loop is not disturbed. A
  // goodbye ends when ENet reports the disconnect, or after two seconds without an answer.
  for (auto& c : closing_) ServiceConnection(*c, false);
  std::erase_if(closing_, [now](const std::unique_ptr<Connection>& c) {
    return !c->peer || now - c->closingSince > 2.0;
  });
  Tick(now);
  Deliver();
  if (conn_ && conn_->host) enet_host_flush(conn_->host);
}

void Client::ServiceConnection(Connection& c, bool current) {
  ENetEvent ev;
  while (c.host && enet_host_service(c.host, &ev, 0) > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (!current) break;
        c.connected = true;
        SendHello();
        SendIdentity();
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        // Packets on a closing connection are freed unread, so the old process cannot mix its
        // messages into the new connection.
        if (current && ev.packet->dataLength <= wire::kMaxPacket)
          OnPacket(ev.packet->data, ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
        // A packet can end the connection (a service of another protocol): nothing after it.
        if (current && conn_.get() != &c) return;
        break;
      case ENET_EVENT_TYPE_DISCONNECT: {
        // Remembered before it is reset, since it decides between a connection that was lost and
        // one that never stood (CannotConnect).
        bool was = c.connected;
        c.peer = nullptr;
        c.connected = false;
        if (current) {
          OnConnectionLost(ev.data, was);
          return;
        }
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
}

// The state changes at once, but the room stays until the queued notice is applied. Messages that
// came before the loss are therefore still delivered against the room they belong to, even after a
// long hold.
void Client::OnConnectionLost(uint32_t goodbye, bool everConnected) {
  // The host goes when this call's caller is done with it.
  if (conn_) {
    conn_->closingSince = Now();
    closing_.push_back(std::move(conn_));
  }
  state_ = ConnState::Disconnected;
  ready_ = false;
  auto in = std::make_unique<Incoming>();
  in->kind = kLostConnection;
  if (!everConnected)
    in->cause = DisconnectCause::CannotConnect;
  else if (goodbye == static_cast<uint32_t>(wire::Goodbye::TooManyRefusals))
    in->cause = DisconnectCause::TooManyRefusals;
  else if (goodbye == static_cast<uint32_t>(wire::Goodbye::ProtocolMismatch))
    in->cause = DisconnectCause::ProtocolMismatch;
  else if (goodbye == static_cast<uint32_t>(wire::Goodbye::Shutdown))
    in->cause = DisconnectCause::ServerClosed;
  else
    in->cause = DisconnectCause::Timeout;
  if (redirecting_ && pendingJoin_) {
    auto f = std::make_unique<Incoming>();
    f->kind = kLocalJoinFailed;
    f->a = static_cast<int>(JoinError::ServiceMoved);
    f->s1 = "the room's service cannot be reached";
    queue_.push_back(std::move(f));
  }
  redirecting_ = false;
  queue_.push_back(std::move(in));
}

void Client::Queue(Incoming in) {
  // Filtering happens on arrival. Streams are dropped during a hold because they would be stale
  // when the scene stands; other messages wait in order.
  if (leaving_ && IsRoomTraffic(in.kind)) return;
  if (in.kind == static_cast<int>(Msg::StreamData) && hold_) return;
  queue_.push_back(std::make_unique<Incoming>(std::move(in)));
}

// Only decodes: fields must be read in exactly the order the service writes them, and the result
// is queued for Apply. Clock and ping are the exception and are handled on arrival, since time
// spent in a held queue would spoil them. A malformed field drops the whole message.
void Client::OnPacket(const uint8_t* data, size_t size) {
  Incoming in;
  try {
    wire::Reader r(data, size);
    in.kind = r.type();
    switch (static_cast<Msg>(r.type())) {
      case Msg::Welcome: {
        int version = static_cast<int>(r.Int(0, 1 << 20));
        double serverTime = r.Double();
        in.a = static_cast<int>(r.Int(0, INT32_MAX));
        if (version != wire::kProtocolVersion) {
          if (conn_ && conn_->peer) enet_peer_disconnect_now(conn_->peer, 0);
          // Passing true for everConnected lets the goodbye code decide the cause; with false it
          // would be reported as CannotConnect.
          OnConnectionLost(static_cast<uint32_t>(wire::Goodbye::ProtocolMismatch), true);
          return;
        }
        double now = Now();
        // Assumes the answer took half the round trip. Hello sent at 10.00, Welcome received at
        // 10.10 with server time 500.00: the offset is 500.00 + 0.05 - 10.10 = 489.95, so
        // ServerTime now reads 500.05.
        clockOffset_ = serverTime + (now - helloSentAt_) / 2 - now;
        bestRtt_ = now - helloSentAt_;
        nextPingAt_ = now;
        break;
      }
      case Msg::Pong: {
        double sent = r.Double();
        double serverTime = r.Double();
        double now = Now();
        double rtt = now - sent;
        if (rtt >= 0 && rtt < 60) {
          ping_ = static_cast<int>(std::lround(rtt * 1000));
          // The probe with the shortest round trip says the most about the clock; an old best
          // fades so a changed route is followed.
          bestRtt_ *= 1.05;
          // With a best of 0.040 s the limit grows to 0.042, so a probe of 0.041 s sets the clock.
          // On a route that now always takes 0.050 s, the fifth probe is the first to be accepted.
          if (rtt <= bestRtt_) {
            bestRtt_ = rtt;
            clockOffset_ = serverTime + rtt / 2 - now;
          }
        }
        return;
      }
      case Msg::Refused:
        in.refusal.requestType = static_cast<int>(r.Int(0, 255));
        in.refusal.code = static_cast<RefusalCode>(r.Int(0, 1000));
        in.refusal.message = r.Str(1024);
        in.refusal.counted = r.Bool();
        break;
      case Msg::LobbyJoined:
      case Msg::LobbyLeft:
      case Msg::Left:
        break;
      case Msg::RoomList: {
        size_t n = r.Array(1024);
        for (size_t i = 0; i < n; ++i) {
          if (r.Array(7) != 7) throw wire::Malformed("a room entry needs 7 fields");
          RoomInfo e;
          e.name = r.Str(256);
          e.playerCount = static_cast<int>(r.Int(0, 1000));
          e.maxPlayers = static_cast<int>(r.Int(0, 1000));
          e.open = r.Bool();
          e.visible = r.Bool();
          e.removed = r.Bool();
          e.props = ReadProps(r);
          in.rooms.push_back(std::move(e));
        }
        break;
      }
      case Msg::PlayerCount:
        in.a = static_cast<int>(r.Int(0, INT32_MAX));
        break;
      case Msg::Joined: {
        in.f1 = r.Bool();
        in.s1 = r.Str(256);
        in.b = static_cast<int>(r.Int(0, 1000));
        in.f2 = r.Bool();
        in.f3 = r.Bool();
        in.props = ReadProps(r);
        in.a = static_cast<int>(r.Int(1, kMaxPlayerNumber));
        in.c = static_cast<int>(r.Int(0, kMaxPlayerNumber));
        size_t n = r.Array(1000);
        for (size_t i = 0; i < n; ++i) {
          if (r.Array(4) != 4) throw wire::Malformed("a player entry needs 4 fields");
          Player p;
          p.actor = static_cast<int>(r.Int(1, kMaxPlayerNumber));
          p.nickname = r.Str(kMaxNicknameBytes);
          p.userId = r.Str(64);
          p.props = ReadProps(r);
          in.players.push_back(std::move(p));
        }
        break;
      }
      case Msg::JoinFailed:
        in.a = static_cast<int>(r.Int(0, 1000));
        in.s1 = r.Str(1024);
        break;
      case Msg::Redirect:
        in.s1 = r.Str(256);
        in.a = static_cast<int>(r.Int(1, 65535));
        in.s2 = r.Str(256);
        break;
      case Msg::PlayerEntered: {
        Player p;
        p.actor = static_cast<int>(r.Int(1, kMaxPlayerNumber));
        p.nickname = r.Str(kMaxNicknameBytes);
        p.userId = r.Str(64);
        p.props = ReadProps(r);
        in.players.push_back(std::move(p));
        break;
      }
      case Msg::PlayerLeft:
      case Msg::MasterChanged:
        in.a = static_cast<int>(r.Int(0, kMaxPlayerNumber));
        break;
      case Msg::PlayerProps:
        in.a = static_cast<int>(r.Int(1, kMaxPlayerNumber));
        in.props = ReadProps(r);
        in.b = static_cast<int>(r.Int(0, kMaxPlayerNumber));
        break;
      case Msg::RoomFlags:
        in.f1 = r.Bool();
        in.f2 = r.Bool();
        break;
      case Msg::Instantiated:
        in.obj.firstViewId = static_cast<int>(r.Int(1, INT32_MAX));
        in.obj.viewCount = static_cast<int>(r.Int(1, 64));
        in.obj.prefab = r.Str(256);
        in.obj.owner = static_cast<int>(r.Int(0, kMaxPlayerNumber));
        ReadPose(r, in.obj);
        in.obj.creator = static_cast<int>(r.Int(0, kMaxPlayerNumber));
        break;
      case Msg::Destroyed:
        in.a = static_cast<int>(r.Int(1, INT32_MAX));
        break;
      case Msg::SceneViewsGone:
        in.ids = r.Ints(100000, 1, INT32_MAX);
        break;
      case Msg::RpcCall:
        in.rpc.viewId = static_cast<int>(r.Int(1, INT32_MAX));
        in.rpc.name = r.Str(256);
        in.rpc.args = r.Values(1024, 16 * 1024);
        in.rpc.sender = static_cast<int>(r.Int(0, kMaxPlayerNumber));
        in.rpc.serverTime = r.Double();
        break;
      case Msg::FriendList: {
        size_t n = r.Array(1024);
        for (size_t i = 0; i < n; ++i) {
          if (r.Array(4) != 4) throw wire::Malformed("a friend entry needs 4 fields");
          FriendInfo f;
          f.userId = r.Str(256);
          f.online = r.Bool();
          f.inRoom = r.Bool();
          f.room = r.Str(256);
          in.friends.push_back(std::move(f));
        }
        break;
      }
      case Msg::StreamData:
        in.stream.viewId = static_cast<int>(r.Int(1, INT32_MAX));
        in.stream.sequence = static_cast<uint32_t>(r.Int(0, UINT32_MAX));
        in.stream.sender = static_cast<int>(r.Int(0, kMaxPlayerNumber));
        in.stream.serverTime = r.Double();
        in.stream.values = r.Values(kMaxStreamValues, 64);
        break;
      default:
        // A newer service's message this client does not know: nothing to do with it.
        return;
    }
  } catch (const wire::Malformed&) {
    // The service is ours; a message it sent that does not read is dropped, not trusted.
    return;
  }
  Queue(std::move(in));
}

void Client::Tick(double now) {
  // Nothing timed goes out before Welcome has been applied, not merely received.
  if (!IsConnectedAndReady()) return;
  if (now >= nextPingAt_) {
    nextPingAt_ = now + config_.pingInterval;
    // Carries this client's own time, which comes back in Pong, so the round trip needs no list of
    // open pings.
    Send(wire::Writer(Msg::Ping).Double(now).Take());
  }
  // One lookup at a time, spaced by the configured interval. The in-flight mark falls when the
  // list or a refusal of the lookup is delivered, or when the connection ends.
  if (lookupQueued_ && !lookupInFlight_ && now >= nextLookupAt_) {
    lookupQueued_ = false;
    lookupInFlight_ = true;
    nextLookupAt_ = now + config_.friendLookupInterval;
    Send(wire::Writer(Msg::FriendLookup).Strs(queuedLookup_).Take());
  }
}

void Client::Deliver() {
  // A callback may end up here again. Without the guard a later message would be applied in the
  // middle of the current one, and the order would break.
  if (delivering_) return;
  delivering_ = true;
  // The hold is checked before each message, so a callback that starts a level load stops the
  // delivery right there and the rest stays queued.
  while (!hold_ && !queue_.empty()) {
    std::unique_ptr<Incoming> in = std::move(queue_.front());
    // Taken out before it is applied: a callback may call Disconnect or LeaveRoom, which change
    // the queue, while this message stays alive in the local pointer.
    queue_.pop_front();
    Apply(*in);
  }
  delivering_ = false;
}

void Client::Apply(Incoming& in) {
  switch (in.kind) {
    case static_cast<int>(Msg::Welcome): {
      bool moved = redirecting_;
      state_ = ConnState::Connected;
      ready_ = true;
      playersOnService_ = in.a;
      // After a redirect the pending join is repeated instead of announcing a connection: the move
      // between processes stays hidden from the game.
      if (moved) {
        redirecting_ = false;
        SendJoin();
      } else {
        Emit([](Listener& l) { l.OnConnectedToMaster(); });
      }
      return;
    }
    case static_cast<int>(Msg::Refused):
      if (in.refusal.requestType == static_cast<int>(Msg::FriendLookup)) lookupInFlight_ = false;
      Emit([&](Listener& l) { l.OnRefused(in.refusal); });
      return;
    case static_cast<int>(Msg::LobbyJoined):
      inLobby_ = true;
      roomList_.clear();
      Emit([](Listener& l) { l.OnJoinedLobby(); });
      return;
    case static_cast<int>(Msg::LobbyLeft):
      inLobby_ = false;
      roomList_.clear();
      Emit([](Listener& l) { l.OnLeftLobby(); });
      return;
    case static_cast<int>(Msg::RoomList):
      // A list still under way when the lobby was left is ignored. Lists hold changes: a removed
      // entry deletes its room, the others add or replace one.
      if (!inLobby_) return;
      for (auto& e : in.rooms) {
        if (e.removed)
          roomList_.erase(e.name);
        else
          roomList_[e.name] = e;
      }
      Emit([&](Listener& l) { l.OnRoomListUpdate(in.rooms); });
      return;
    case static_cast<int>(Msg::FriendList):
      lookupInFlight_ = false;
      Emit([&](Listener& l) { l.OnFriendListUpdate(in.friends); });
      return;
    case static_cast<int>(Msg::PlayerCount):
      playersOnService_ = in.a;
      Emit([&](Listener& l) { l.OnPlayerCountUpdate(in.a); });
      return;
    case static_cast<int>(Msg::Joined): {
      if (!joining_) return;
      joining_ = false;
      pendingJoin_.reset();
      inLobby_ = false;
      roomList_.clear();
      room_ = std::make_unique<Room>();
      room_->name = in.s1;
      room_->maxPlayers = in.b;
      room_->open = in.f2;
      room_->visible = in.f3;
      room_->props = std::move(in.props);
      room_->master = in.c;
      room_->players = std::move(in.players);
      actor_ = in.a;
      nextViewId_ = actor_ * kViewIdsPerPlayer + 1;
      for (auto& p : room_->players) {
        p.isLocal = p.actor == actor_;
        p.isMaster = p.actor == room_->master;
      }
      if (!propsAfterJoin_.empty()) {
        // Moved out first, and joining_ is already false, so SetLocalPlayerProperties sends them
        // now and does not store them for later again. It runs before the callbacks, so
        // OnJoinedRoom already sees the newer values.
        Properties late = std::move(propsAfterJoin_);
        propsAfterJoin_.clear();
        SetLocalPlayerProperties(late);
      }
      if (in.f1) Emit([](Listener& l) { l.OnCreatedRoom(); });
      // A listener may have left the room during OnCreatedRoom, in which case there is no joined
      // room to announce.
      if (room_) Emit([](Listener& l) { l.OnJoinedRoom(); });
      return;
    }
    case static_cast<int>(Msg::JoinFailed):
    case kLocalJoinFailed:
      if (!joining_ && in.kind != kLocalJoinFailed) return;
      joining_ = false;
      propsAfterJoin_.clear();
      pendingJoin_.reset();
      Emit([&](Listener& l) { l.OnJoinRoomFailed(static_cast<JoinError>(in.a), in.s1); });
      return;
    case static_cast<int>(Msg::Redirect): {
      if (!joining_ || !pendingJoin_) return;
      // Two moves are followed and the third ends the join, so processes that point at each other
      // cannot keep the client moving for ever.
      if (++pendingJoin_->hops > 2) {
        joining_ = false;
        pendingJoin_.reset();
        Emit([](Listener& l) {
          l.OnJoinRoomFailed(JoinError::ServiceMoved, "the room moved too often");
        });
        return;
      }
      // The room lives on another process of the service: move there and ask again.
      pendingJoin_->name = in.s2;
      if (conn_) {
        if (conn_->peer) enet_peer_disconnect_later(conn_->peer, 0);
        conn_->closingSince = Now();
        closing_.push_back(std::move(conn_));
      }
      redirecting_ = true;
      StartConnection(in.s1, static_cast<uint16_t>(in.a));
      if (redirecting_) state_ = ConnState::Connecting;
      return;
    }
    case static_cast<int>(Msg::Left):
      // Cleared before the callback, so that OnLeftRoom may join another room at once. The test of
      // joining_ below then keeps the return to the lobby from getting in the way.
      leaving_ = false;
      Emit([](Listener& l) { l.OnLeftRoom(); });
      SendIdentity();
      if (lobbyWanted_ && !room_ && !joining_) {
        lobbyWanted_ = false;
        JoinLobby();
      }
      return;
    case kLocalLeftRoom:
      Emit([](Listener& l) { l.OnLeftRoom(); });
      return;
    case kLocalDisconnected:
      Emit([&](Listener& l) { l.OnDisconnected(in.cause); });
      return;
    case kLostConnection: {
      // Listeners hear OnLeftRoom, then OnDisconnected, both after the state is cleared, so they
      // see no room in either. A join that was only under way gives no OnLeftRoom here.
      bool wasInRoom = room_ != nullptr;
      ClearRoomLocally();
      joining_ = leaving_ = false;
      pendingJoin_.reset();
      inLobby_ = lobbyWanted_ = false;
      roomList_.clear();
      lookupInFlight_ = lookupQueued_ = false;
      if (wasInRoom) Emit([](Listener& l) { l.OnLeftRoom(); });
      Emit([&](Listener& l) { l.OnDisconnected(in.cause); });
      return;
    }
    default:
      break;
  }

  // Room traffic: only for the room this client is in.
  if (!room_) return;
  switch (static_cast<Msg>(in.kind)) {
    case Msg::PlayerEntered: {
      Player p = std::move(in.players.front());
      p.isLocal = p.actor == actor_;
      p.isMaster = p.actor == room_->master;
      // Appending keeps the list in join order.
      room_->players.push_back(p);
      Emit([&](Listener& l) { l.OnPlayerEnteredRoom(p); });
      return;
    }
    case Msg::PlayerLeft: {
      auto it = std::find_if(room_->players.begin(), room_->players.end(),
                             [&](const Player& p) { return p.actor == in.a; });
      if (it == room_->players.end()) return;
      Player gone = *it;
      room_->players.erase(it);
      Emit([&](Listener& l) { l.OnPlayerLeftRoom(gone); });
      return;
    }
    case Msg::MasterChanged: {
      // Room views change their controller with this line, since ViewController reads the master.
      // The callback is skipped when the new master is not in the player list.
      room_->master = in.a;
      for (auto& p : room_->players) p.isMaster = p.actor == in.a;
      if (const Player* m = room_->Find(in.a)) {
        Player copy = *m;
        Emit([&](Listener& l) { l.OnMasterClientSwitched(copy); });
      }
      return;
    }
    case Msg::PlayerProps: {
      Player* p = FindPlayer(in.a);
      if (!p) return;
      for (auto& [k, v] : in.props) p->props[k] = v;
      Player copy = *p;
      Emit([&](Listener& l) { l.OnPlayerPropertiesUpdate(copy, in.props); });
      return;
    }
    case Msg::RoomFlags: {
      // Only real differences reach the listeners; a message that repeats the known flags stays
      // silent.
      Properties changed;
      if (room_->open != in.f1) changed["open"] = in.f1;
      if (room_->visible != in.f2) changed["visible"] = in.f2;
      room_->open = in.f1;
      room_->visible = in.f2;
      if (!changed.empty()) Emit([&](Listener& l) { l.OnRoomPropertiesUpdate(changed); });
      return;
    }
    case Msg::Instantiated: {
      // An object already known here, such as one this client made itself, is not created a second
      // time.
      if (viewToObject_.count(in.obj.firstViewId)) return;
      objects_[in.obj.firstViewId] = in.obj;
      for (int i = 0; i < in.obj.viewCount; ++i)
        viewToObject_[in.obj.firstViewId + i] = in.obj.firstViewId;
      Emit([&](Listener& l) { l.OnInstantiate(in.obj); });
      return;
    }
    case Msg::Destroyed: {
      auto it = viewToObject_.find(in.a);
      // A child's id is turned into the object's first id. An id without an entry, such as a scene
      // view's, is passed on unchanged, and listeners still hear of it.
      int id = it != viewToObject_.end() ? it->second : in.a;
      RemoveObject(id);
      Emit([&](Listener& l) { l.OnDestroyObject(id); });
      return;
    }
    case Msg::SceneViewsGone:
      Emit([&](Listener& l) { l.OnSceneViewsDestroyed(in.ids); });
      return;
    case Msg::RpcCall:
      Emit([&](Listener& l) { l.OnRpc(in.rpc); });
      return;
    case Msg::StreamData: {
      // Keep only packets newer than the last one from the same sender; a new controller (a
      // new master) counts from its own start.
      auto& s = in.stream;
      auto it = lastStreamSeq_.find(s.viewId);
      auto senderIt = lastStreamSender_.find(s.viewId);
      bool sameSender = senderIt != lastStreamSender_.end() && senderIt->second == s.sender;
      if (it != lastStreamSeq_.end() && sameSender &&
          static_cast<int32_t>(s.sequence - it->second) <= 0)
        return;
      lastStreamSeq_[s.viewId] = s.sequence;
      lastStreamSender_[s.viewId] = s.sender;
      Emit([&](Listener& l) { l.OnStream(s); });
      return;
    }
    default:
      return;
  }
}

}  // namespace dm::net
