/*
 * Runs the room service on one ENet host: each Poll turns network events into calls on a session,
 * then does the timed lobby, directory and player count work. A packet passes the size, channel
 * and hello checks in OnPacket, is parsed by its handler, judged by the Referee, applied to the
 * Room and sent on to the others. Sessions point to the room they are in, and rooms name their
 * players' sessions by id, so both sides have to change together in JoinRoom and LeaveRoom. Start
 * must succeed before Poll or Shutdown does anything.
 */
#include "server/room_server.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include "platform/network/client.h"
#include "platform/network/enet_library.h"
#include "platform/network/wire.h"
#include "server/server_log.h"

namespace rooms {

using dm::net::Properties;
using dm::net::RefusalCode;
using dm::net::RpcTarget;
using dm::net::wire::Malformed;
using dm::net::wire::Msg;
using dm::net::wire::Reader;
using dm::net::wire::Writer;
namespace wire = dm::net::wire;

namespace {
// A steady clock never jumps when the system time is changed, so intervals and strike windows
// measured with it stay right.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

uint8_t T(Msg m) {
  return static_cast<uint8_t>(m);
}

// The first limit is handed to the reader for each property map. The second bounds a list that
// only grows while a room lives and is sent whole to every joiner.
const size_t kMaxPropBytes = 1024;
const size_t kMaxDestroyedSceneViews = 10000;
}  // namespace

// State of one connection. sessions_ owns it by id and peer->data holds a plain pointer to it,
// which OnDisconnect clears before the session is erased. room and actor are set and cleared
// together.
struct RoomServer::Session {
  uint64_t id = 0;
  ENetPeer* peer = nullptr;
  bool hello = false;
  // Set once and never cleared: from then on the session gets no messages, its packets are dropped
  // and it no longer counts as online, though it stays in sessions_ until ENet reports the
  // disconnect.
  bool kicked = false;
  std::string nickname, userId;
  bool inLobby = false;
  Room* room = nullptr;
  int actor = 0;
  // Times of its counted refusals, oldest first.
  std::deque<double> strikes;
  TokenBucket chat{10, 2};
  // The kit asks at most twice a second; this leaves it room.
  TokenBucket lookup{4, 4};
  std::string Who() const {
    return (nickname.empty() ? std::string("?") : nickname) + " (" +
           (userId.empty() ? std::string("no id") : userId) + ")";
  }
};

// The referee is given the member catalogue_, since the parameter's contents have been moved into
// that member.
RoomServer::RoomServer(ServerConfig config, RoomCatalogue catalogue,
                       std::unique_ptr<Directory> directory)
    : config_(std::move(config)),
      catalogue_(std::move(catalogue)),
      referee_(catalogue_),
      directory_(std::move(directory)) {
  start_ = SteadySeconds();
}

// Shutdown leaves host_ null, so the host is not destroyed twice. Without a Shutdown the clients
// get no goodbye from here.
RoomServer::~RoomServer() {
  if (host_) enet_host_destroy(host_);
}

// Seconds since this object was made. The same clock stamps welcomes, pongs, calls and streams, so
// clients can compare those times with each other.
double RoomServer::Now() const {
  return SteadySeconds() - start_;
}

// Opens the port first and the directory second, since the directory is told the port really in
// use. On false, *why says what failed and host_ is null, so Poll and Shutdown return at once.
bool RoomServer::Start(std::string* why) {
  if (!dm::net::EnetLibrary::Acquire()) {
    *why = "the network library cannot start";
    return false;
  }
  ENetAddress addr{};
  addr.host = ENET_HOST_ANY;
  if (!config_.bindHost.empty() && enet_address_set_host(&addr, config_.bindHost.c_str()) != 0) {
    *why = "the address '" + config_.bindHost + "' cannot be used";
    return false;
  }
  addr.port = config_.port;
  // ENet refuses to make a host with more peers than its protocol maximum, so a larger configured
  // number is cut to that.
  host_ =
      enet_host_create(&addr, std::min<size_t>(config_.maxClients, ENET_PROTOCOL_MAXIMUM_PEER_ID),
                       wire::kChannelCount, 0, 0);
  if (!host_) {
    *why = "port " + std::to_string(config_.port) + " cannot be opened (in use?)";
    return false;
  }
  host_->maximumPacketSize = wire::kMaxPacket;
  ENetAddress bound{};
  // The socket is asked for its port because a configured port of 0 lets the system choose one.
  // The directory and every room listing need the real number.
  if (enet_socket_get_address(host_->socket, &bound) == 0)
    port_ = bound.port;
  else
    port_ = config_.port;
  if (!directory_->Start(config_.publicHost, port_, why)) {
    enet_host_destroy(host_);
    host_ = nullptr;
    return false;
  }
  return true;
}

// Waits up to timeoutMs for the first event only, handles what else is already queued, then runs
// the timed work. It has to be called regularly even without traffic, because lobby updates and
// player counts go out from here.
void RoomServer::Poll(int timeoutMs) {
  if (!host_) return;
  ENetEvent ev;
  int r = enet_host_service(host_, &ev, static_cast<enet_uint32>(std::max(0, timeoutMs)));
  while (r > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        OnConnect(ev.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        ++stats_.packetsIn;
        auto* s = static_cast<Session*>(ev.peer->data);
        // The session may have been kicked by an earlier packet of this same loop. The packet is
        // destroyed below either way, since a received packet belongs to the receiver.
        if (s && !s->kicked) OnPacket(*s, ev.channelID, ev.packet->data, ev.packet->dataLength);
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        OnDisconnect(ev.peer);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    // Takes a further queued event without waiting, so the timeout is spent once at most.
    r = enet_host_check_events(host_, &ev);
  }
  double now = Now();
  // The directory reports that the other processes' rooms changed; the lobby is only marked here
  // and the next flush works out the difference.
  if (directory_->Tick(now)) lobbyDirty_ = true;
  if (now >= nextLobbyFlush_) {
    nextLobbyFlush_ = now + config_.lobbyInterval;
    PublishRooms();
    FlushLobby(false);
  }
  PushPlayerCount(now);
  // Sends what the timed work queued now, rather than at the next Poll.
  enet_host_flush(host_);
}

// Says goodbye to every client, waits briefly, then closes the directory and the host. A second
// call does nothing.
void RoomServer::Shutdown() {
  if (!host_) return;
  for (auto& [id, s] : sessions_)
    if (s->peer) enet_peer_disconnect(s->peer, static_cast<uint32_t>(wire::Goodbye::Shutdown));
  enet_host_flush(host_);
  // Give the goodbyes a moment to be acknowledged.
  double until = Now() + 0.3;
  ENetEvent ev;
  // Ends as soon as the last session is gone, or after 0.3 seconds when a client does not answer.
  // Packets still arriving are destroyed unread.
  while (Now() < until && !sessions_.empty()) {
    if (enet_host_service(host_, &ev, 10) > 0) {
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) OnDisconnect(ev.peer);
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    }
  }
  directory_->Stop();
  enet_host_destroy(host_);
  host_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Connections

void RoomServer::OnConnect(ENetPeer* peer) {
  auto s = std::make_unique<Session>();
  s->id = nextSession_++;
  s->peer = peer;
  peer->data = s.get();
  // Equal lower and upper limits make ENet drop a silent peer after about this time; the 0 keeps
  // ENet's default retry limit. Settings under 100 ms are raised to 100.
  auto ms = static_cast<enet_uint32>(std::max(100, config_.peerTimeoutMs));
  enet_peer_timeout(peer, 0, ms, ms);
  // Pings come at a quarter of the timeout, held between 50 and 500 ms, so an idle but living
  // client is heard several times before it expires. A timeout of 1000 gives 250, 10000 gives 500
  // and 100 gives 50.
  enet_peer_ping_interval(peer, std::min<enet_uint32>(500, std::max<enet_uint32>(50, ms / 4)));
  sessions_[s->id] = std::move(s);
  stats_.clients = sessions_.size();
}

// Unwinds a session in a fixed order: it leaves its room while it still exists, is erased, and
// only then is the presence of its user recomputed, so that the scan no longer finds it. The user
// id is copied first because the erase frees the session.
void RoomServer::OnDisconnect(ENetPeer* peer) {
  auto* s = static_cast<Session*>(peer->data);
  peer->data = nullptr;
  if (!s) return;
  if (s->room) LeaveRoom(*s);
  // Kick has already taken a kicked session off the count.
  if (s->hello && !s->kicked) --helloCount_;
  std::string uid = s->userId;
  uint64_t id = s->id;
  sessions_.erase(id);
  stats_.clients = sessions_.size();
  if (!uid.empty()) UpdatePresence(uid);
}

// Removes a client at once without erasing its session, so references held by the callers up the
// stack stay valid. Its room may not survive: if it was the last player, LeaveRoom deletes the
// room.
void RoomServer::Kick(Session& s, uint32_t goodbye) {
  if (s.kicked) return;
  // Set before anything else, so the messages and presence updates below already pass over this
  // session.
  s.kicked = true;
  ++stats_.kicked;
  ServerLog::Line("disconnecting %s: it kept breaking the rules", s.Who().c_str());
  // It leaves now, so nothing more of it reaches anyone; the session goes with the goodbye.
  if (s.hello) --helloCount_;
  if (s.room) LeaveRoom(s);
  s.inLobby = false;
  if (!s.userId.empty()) UpdatePresence(s.userId);
  enet_peer_disconnect(s.peer, goodbye);
}

// Room traffic goes reliable and in order on its own channel; streams go unreliable on another, so
// a lost stream packet never holds up the room's messages. Silently does nothing for a kicked
// session.
void RoomServer::SendTo(Session& s, const std::string& bytes, bool stream) {
  if (!s.peer || s.kicked) return;
  ENetPacket* p =
      enet_packet_create(bytes.data(), bytes.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
  if (!p) return;
  // ENet takes the packet over only when the send succeeds; after a failure it is still ours to
  // destroy.
  if (enet_peer_send(s.peer, stream ? wire::kStreamChannel : wire::kRoomChannel, p) != 0)
    enet_packet_destroy(p);
}

// Sends to all players but exceptActor. Actor numbers start at 1, so 0 excludes nobody.
void RoomServer::SendToRoom(Room& room, const std::string& bytes, int exceptActor, bool stream) {
  ENetPacket* p = nullptr;
  for (auto& pl : room.players) {
    if (pl.actor == exceptActor) continue;
    Session* s = SessionOf(pl.session);
    if (!s || !s->peer || s->kicked) continue;
    // One packet for all: ENet counts its users.
    if (!p) {
      p = enet_packet_create(bytes.data(), bytes.size(), stream ? 0 : ENET_PACKET_FLAG_RELIABLE);
      if (!p) return;
    }
    enet_peer_send(s->peer, stream ? wire::kStreamChannel : wire::kRoomChannel, p);
    if (stream) ++stats_.streamsOut;
  }
  // A count of zero means that no peer took the packet, so ENet will not free it.
  if (p && p->referenceCount == 0) enet_packet_destroy(p);
}

RoomServer::Session* RoomServer::SessionOf(uint64_t id) {
  auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second.get();
}

RoomServer::Session* RoomServer::SessionOf(const Room& room, int actor) {
  const RoomPlayer* p = room.Find(actor);
  return p ? SessionOf(p->session) : nullptr;
}

// The pointer goes into the room's players vector: a join or a leave can make it invalid, so it
// must not be kept across one.
RoomPlayer* RoomServer::PlayerOf(Session& s) {
  return s.room ? s.room->Find(s.actor) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Refusals

void RoomServer::Refuse(Session& s, uint8_t type, RefusalCode code, const std::string& why,
                        bool counted) {
  // The client is told before any strike is added, since nothing can be sent to it after a kick.
  SendTo(s,
         Writer(Msg::Refused).Int(type).Int(static_cast<int>(code)).Str(why).Bool(counted).Take());
  if (!counted) return;
  ++stats_.refused;
  ServerLog::Line("refused %s from %s%s%s: %s", wire::MsgName(type), s.Who().c_str(),
                  s.room ? " in " : "", s.room ? s.room->name.c_str() : "", why.c_str());
  double now = Now();
  s.strikes.push_back(now);
  // Drops strikes older than the window. With a window of 10 seconds and strikes at 0, 4 and 11,
  // the one at 0 goes and two count.
  while (!s.strikes.empty() && now - s.strikes.front() > config_.strikeWindow)
    s.strikes.pop_front();
  // The kick can take the session out of its room and delete that room, so handlers return right
  // after a refusal and do not touch the room again.
  if (static_cast<int>(s.strikes.size()) >= config_.maxStrikes)
    Kick(s, static_cast<uint32_t>(wire::Goodbye::TooManyRefusals));
}

// Only a verdict of kind Refuse counts as a strike; another failed verdict is reported to the
// client without one.
void RoomServer::Apply(Session& s, uint8_t type, const Verdict& v) {
  Refuse(s, type, v.code, v.why, v.kind == Verdict::Kind::Refuse);
}

// Judges a message by its first byte, its length and its channel before anything is parsed. The
// first check that fails decides the answer.
void RoomServer::OnPacket(Session& s, uint8_t channel, const uint8_t* data, size_t size) {
  if (size == 0) return Refuse(s, 0, RefusalCode::Malformed, "an empty message");
  const uint8_t type = data[0];
  const size_t limit = wire::ClientLimit(type);
  if (limit == 0) return Refuse(s, type, RefusalCode::UnknownMessage, "no such message");
  // The size first: nothing larger than its type allows is parsed.
  if (size > limit)
    return Refuse(s, type, RefusalCode::TooLarge,
                  std::string(wire::MsgName(type)) + " larger than " + std::to_string(limit));
  const bool streamType = type == T(Msg::Stream);
  // Fails both ways: a stream on the room channel, and any other message on the stream channel.
  if (streamType != (channel == wire::kStreamChannel))
    return Refuse(s, type, RefusalCode::Malformed, "a message on the wrong channel");
  if (!s.hello && type != T(Msg::Hello))
    return Refuse(s, type, RefusalCode::NoIdentity, "hello first");
  try {
    // The reader throws Malformed on bad data. Handlers read their whole message before they
    // change a session or a room, so a throw leaves nothing half applied; new handlers need to
    // keep to that.
    Handle(s, type, data, size);
  } catch (const Malformed& e) {
    Refuse(s, type, RefusalCode::Malformed, e.what());
  }
}

// Passes the message to its handler; those without a body are answered here. The names that only
// the server sends end in the default case.
void RoomServer::Handle(Session& s, uint8_t type, const uint8_t* data, size_t size) {
  switch (static_cast<Msg>(type)) {
    case Msg::Hello:
      return OnHello(s, data, size);
    case Msg::Identify:
      return OnIdentify(s, data, size);
    case Msg::JoinLobby:
      if (s.room) return Refuse(s, type, RefusalCode::NotAllowed, "in a room");
      if (!s.inLobby) {
        // The others get what changed first, so the newcomer's full list matches theirs.
        FlushLobby(true);
        // Set after the flush, so the newcomer does not get a list of changes ahead of its
        // LobbyJoined. A repeated JoinLobby changes nothing and gets no answer.
        s.inLobby = true;
        SendTo(s, Writer(Msg::LobbyJoined).Take());
        std::vector<dm::net::RoomInfo> all;
        for (auto& [name, info] : lobbySent_) all.push_back(info);
        SendRoomList(s, all);
      }
      return;
    case Msg::LeaveLobby:
      if (s.inLobby) {
        s.inLobby = false;
        SendTo(s, Writer(Msg::LobbyLeft).Take());
      }
      return;
    case Msg::CreateOrJoin:
      return OnJoin(s, true, data, size);
    case Msg::Join:
      return OnJoin(s, false, data, size);
    case Msg::Leave:
      // Left is sent even when there was no room to leave. The client is not put back in the
      // lobby; it has to ask for that.
      if (s.room) LeaveRoom(s);
      SendTo(s, Writer(Msg::Left).Take());
      return;
    case Msg::SetPlayerProps:
      return OnSetPlayerProps(s, data, size);
    case Msg::SetRoomProps:
      return Refuse(s, type, RefusalCode::RoomPropertiesFixed,
                    "room properties are fixed when the room is made");
    case Msg::SetRoomFlags:
      return OnSetRoomFlags(s, data, size);
    case Msg::Instantiate:
      return OnInstantiate(s, data, size);
    case Msg::Destroy:
      return OnDestroy(s, data, size);
    case Msg::Rpc:
      return OnRpc(s, data, size);
    case Msg::RemoveBuffered:
      return OnRemoveBuffered(s);
    case Msg::FriendLookup:
      return OnFriendLookup(s, data, size);
    case Msg::Ping:
      return OnPing(s, data, size);
    case Msg::Stream:
      return OnStream(s, data, size);
    default:
      return Refuse(s, type, RefusalCode::UnknownMessage, "no such message");
  }
}

// ---------------------------------------------------------------------------------------------
// Identity, lobby, rooms

void RoomServer::OnHello(Session& s, const uint8_t* data, size_t size) {
  Reader r(data, size);
  int version = static_cast<int>(r.Int(0, 1 << 20));
  // A second hello is ignored, so a client is counted once.
  if (s.hello) return;
  if (version != wire::kProtocolVersion) {
    ServerLog::Line("a client speaks protocol %d, not %d", version, wire::kProtocolVersion);
    // Marked directly instead of through Kick: hello is still false and it is in no room, so there
    // is no count or room to undo.
    s.kicked = true;
    enet_peer_disconnect(s.peer, static_cast<uint32_t>(wire::Goodbye::ProtocolMismatch));
    return;
  }
  s.hello = true;
  ++helloCount_;
  // The directory learns of this client before its total is read for the Welcome.
  directory_->SetLocalPlayerCount(helloCount_);
  SendTo(s, Writer(Msg::Welcome)
                .Int(wire::kProtocolVersion)
                .Double(Now())
                .Int(directory_->PlayerCount())
                .Take());
}

void RoomServer::OnIdentify(Session& s, const uint8_t* data, size_t size) {
  Reader r(data, size);
  std::string nick = r.Str(512);
  std::string uid = r.Str(64);
  const uint8_t type = T(Msg::Identify);
  // The room's player entry holds copies of the nickname and user id, and the others were told
  // them on entry, so a change here would not reach either.
  if (s.room)
    return Refuse(s, type, RefusalCode::NotAllowed, "an identity stays for the whole room");
  Verdict v = Referee::CheckIdentity(nick, uid);
  if (!v.ok()) return Apply(s, type, v);
  std::string old = s.userId;
  s.nickname = nick;
  s.userId = uid;
  // Done after the session has its new id, so it no longer counts for the old one. The old id
  // stays online if another session still uses it.
  if (!old.empty() && old != uid) UpdatePresence(old);
  UpdatePresence(uid);
}

// Handles both forms of joining. A room held here is joined directly; otherwise a plain join is
// redirected to the process that has the room or fails, and a create checks the options, claims
// the name in the directory and makes the room.
void RoomServer::OnJoin(Session& s, bool create, const uint8_t* data, size_t size) {
  Reader r(data, size);
  const uint8_t type = create ? T(Msg::CreateOrJoin) : T(Msg::Join);
  std::string name = r.Str(256);
  int maxPlayers = 0;
  bool visible = true, open = true;
  Properties roomProps;
  // Only the create form carries these fields, between the name and the player's properties, so
  // the reading order has to follow the form.
  if (create) {
    maxPlayers = static_cast<int>(r.Int(0, 255));
    visible = r.Bool();
    open = r.Bool();
    roomProps = r.Props(16, kMaxPropBytes);
  }
  Properties playerProps = r.Props(16, kMaxPropBytes);
  auto fail = [&](dm::net::JoinError e, const std::string& why) {
    SendTo(s, Writer(Msg::JoinFailed).Int(static_cast<int>(e)).Str(why).Take());
  };
  if (s.userId.empty()) return fail(dm::net::JoinError::NoIdentity, "no nickname and user id yet");
  if (s.room) return fail(dm::net::JoinError::AlreadyInRoom, "already in a room");
  Verdict pv = Referee::CheckOwnProperties(playerProps);
  if (!pv.ok()) {
    // The client gets a Refused and then a JoinFailed. If this refusal was its last strike, the
    // second is dropped by SendTo.
    Apply(s, type, pv);
    return fail(dm::net::JoinError::BadPlayer, pv.why);
  }
  auto it = rooms_.find(name);
  // An existing room wins over a create: the options sent along are read but not used, and the
  // client joins the room as it is.
  if (it != rooms_.end()) return JoinRoom(s, *it->second, false, std::move(playerProps));

  std::string host;
  uint16_t port = 0;
  if (!create) {
    if (directory_->FindRoom(name, &host, &port)) {
      SendTo(s, Writer(Msg::Redirect).Str(host).Int(port).Str(name).Take());
      return;
    }
    return fail(dm::net::JoinError::RoomMissing, "no room '" + name + "'");
  }
  RoomMode mode = RoomMode::Race;
  Verdict rv = referee_.CheckNewRoom(name, maxPlayers, visible, open, roomProps, &mode);
  if (!rv.ok()) {
    Apply(s, type, rv);
    return fail(dm::net::JoinError::BadRoom, rv.why);
  }
  // Limits new rooms only; joining an existing one was settled above.
  if (rooms_.size() >= config_.maxRooms)
    return fail(dm::net::JoinError::RoomFull, "the service holds all the rooms it can");
  auto room = std::make_unique<Room>();
  room->name = name;
  room->maxPlayers = maxPlayers;
  room->props = std::move(roomProps);
  room->mode = mode;
  // A derby without a "DerbyMode" property counts as 0, hence as classic.
  room->classicDerby = mode == RoomMode::Derby && dm::net::GetInt(room->props, "DerbyMode", 0) == 0;
  // The name is claimed before the room enters rooms_, so a lost claim just lets the local room go
  // and leaves nothing to undo.
  if (!directory_->ClaimRoom(Listing(*room), &host, &port)) {
    // Another process holds the name: the client joins that room there.
    SendTo(s, Writer(Msg::Redirect).Str(host).Int(port).Str(name).Take());
    return;
  }
  // Taken before the pointer moves into the map; the room itself stays where it is.
  Room& ref = *room;
  rooms_[name] = std::move(room);
  stats_.rooms = rooms_.size();
  JoinRoom(s, ref, true, std::move(playerProps));
}

// Checks that there is a place, adds the player, then sends it the whole room state before anyone
// else hears of it. Every check comes before the first change, so a failed join leaves the room
// untouched.
void RoomServer::JoinRoom(Session& s, Room& room, bool created, Properties props) {
  auto fail = [&](dm::net::JoinError e, const std::string& why) {
    SendTo(s, Writer(Msg::JoinFailed).Int(static_cast<int>(e)).Str(why).Take());
  };
  if (!room.open) return fail(dm::net::JoinError::RoomClosed, "the room is closed");
  // Numbers are not reused after a leave, so a room that has run through them is full even with
  // free places.
  if (room.playerCount() >= room.maxPlayers || room.nextActor > dm::net::kMaxPlayerNumber)
    return fail(dm::net::JoinError::RoomFull, "the room is full");
  // The user id names a player in the kill ledger and the player list: one of each a room.
  if (room.FindUser(s.userId))
    return fail(dm::net::JoinError::SameUserInRoom, "a player with this user id is in the room");

  RoomPlayer p;
  p.actor = room.nextActor++;
  p.session = s.id;
  p.nickname = s.nickname;
  p.userId = s.userId;
  p.props = std::move(props);
  room.players.push_back(p);
  room.everUserIds.insert(s.userId);
  // Master is 0 only before the first player enters, so the first one gets it.
  if (room.master == 0) room.master = p.actor;
  s.room = &room;
  s.actor = p.actor;
  s.inLobby = false;

  // The list includes the new player itself, already added above, in join order.
  Writer w(Msg::Joined);
  w.Bool(created).Str(room.name).Int(room.maxPlayers).Bool(room.open).Bool(room.visible);
  w.Props(room.props).Int(p.actor).Int(room.master);
  w.Array(room.players.size());
  for (auto& pl : room.players) {
    w.Array(4).Int(pl.actor).Str(pl.nickname).Str(pl.userId).Props(pl.props);
  }
  SendTo(s, w.Take());
  // Objects go before the buffered calls, because a call names a view that the client must have by
  // then.
  for (auto& o : room.objects) {
    Writer iw(Msg::Instantiated);
    iw.Int(o.firstViewId).Int(o.viewCount).Str(o.prefab).Int(o.owner);
    iw.Floats(o.pos, 3).Floats(o.rot, 4).Int(o.creator);
    SendTo(s, iw.Take());
  }
  if (!room.destroyedSceneViews.empty())
    SendTo(s, Writer(Msg::SceneViewsGone).Ints(room.destroyedSceneViews).Take());
  for (auto& b : room.buffered) SendTo(s, b.packet);

  SendToRoom(
      room,
      Writer(Msg::PlayerEntered).Int(p.actor).Str(p.nickname).Str(p.userId).Props(p.props).Take(),
      p.actor);
  ServerLog::Line("%s %s room %s (%d/%d)", s.Who().c_str(), created ? "made" : "joined",
                  room.name.c_str(), room.playerCount(), room.maxPlayers);
  RoomChanged(room);
  UpdatePresence(s.userId);
}

// Takes the player out of its room and tells the rest. The room may be deleted here, so no caller
// may use a Room reference afterwards.
void RoomServer::LeaveRoom(Session& s) {
  Room* room = s.room;
  if (!room) return;
  const int actor = s.actor;
  // Cleared first, so the presence update at the end reports the user without this room.
  s.room = nullptr;
  s.actor = 0;
  // Its objects go everywhere, then its buffered calls, then it leaves, then the master moves.
  std::vector<int> gone;
  // The ids are gathered first because RemoveObject changes the list being walked. Room objects
  // have the room as owner and stay.
  for (auto& o : room->objects)
    if (o.owner == actor) gone.push_back(o.firstViewId);
  for (int id : gone) {
    room->RemoveObject(id);
    SendToRoom(*room, Writer(Msg::Destroyed).Int(id).Take(), actor);
  }
  std::erase_if(room->buffered, [actor](const BufferedCall& b) { return b.sender == actor; });
  std::erase_if(room->players, [actor](const RoomPlayer& p) { return p.actor == actor; });
  SendToRoom(*room, Writer(Msg::PlayerLeft).Int(actor).Take());
  if (room->master == actor) {
    // Players are in join order, so the one longest in the room takes over: if master 2 leaves
    // players 2, 5 and 7, it is 5. Zero means nobody is left.
    room->master = room->players.empty() ? 0 : room->players.front().actor;
    if (room->master) SendToRoom(*room, Writer(Msg::MasterChanged).Int(room->master).Take());
  }
  ServerLog::Line("%s left room %s (%d/%d)", s.Who().c_str(), room->name.c_str(),
                  room->playerCount(), room->maxPlayers);
  if (room->players.empty()) {
    // An empty room is gone at once.
    std::string name = room->name;
    directory_->RemoveRoom(name);
    dirtyRooms_.erase(name);
    // Destroys the room; room dangles from here, which is why the name was copied.
    rooms_.erase(name);
    stats_.rooms = rooms_.size();
    lobbyDirty_ = true;
  } else {
    RoomChanged(*room);
  }
  if (!s.userId.empty()) UpdatePresence(s.userId);
}

// ---------------------------------------------------------------------------------------------
// Room traffic

void RoomServer::OnSetPlayerProps(Session& s, const uint8_t* data, size_t size) {
  Reader r(data, size);
  int target = static_cast<int>(r.Int(0, dm::net::kMaxPlayerNumber));
  Properties props = r.Props(16, kMaxPropBytes);
  const uint8_t type = T(Msg::SetPlayerProps);
  RoomPlayer* sender = PlayerOf(s);
  // The last argument is false, so a message sent without a room costs no strike. The other room
  // handlers do the same.
  if (!sender) return Refuse(s, type, RefusalCode::NotInRoom, "not in a room", false);
  Verdict v = Referee::CheckPropertySet(*s.room, *sender, target, props);
  if (!v.ok()) return Apply(s, type, v);
  RoomPlayer* p = s.room->Find(target);
  // Merges: keys not named keep their values. The whole room is told, the sender too, and only of
  // the keys that were sent.
  for (auto& [k, val] : props) p->props[k] = val;
  SendToRoom(*s.room, Writer(Msg::PlayerProps).Int(target).Props(props).Int(s.actor).Take());
}

// Either flag may be nil, meaning leave it alone. Both can only go from true to false.
void RoomServer::OnSetRoomFlags(Session& s, const uint8_t* data, size_t size) {
  Reader r(data, size);
  std::optional<bool> visible, open;
  if (r.IsNil())
    r.Skip();
  else
    visible = r.Bool();
  if (r.IsNil())
    r.Skip();
  else
    open = r.Bool();
  const uint8_t type = T(Msg::SetRoomFlags);
  if (!s.room) return Refuse(s, type, RefusalCode::NotInRoom, "not in a room", false);
  Room& room = *s.room;
  // Both flags are judged before either is changed, so a mixed request is refused whole: asking a
  // hidden, open room to show itself and close leaves it open.
  if ((visible && *visible && !room.visible) || (open && *open && !room.open))
    return Refuse(s, type, RefusalCode::NotAllowed, "a hidden or closed room stays so");
  bool changed = false;
  if (visible && !*visible && room.visible) room.visible = false, changed = true;
  if (open && !*open && room.open) room.open = false, changed = true;
  if (!changed) return;
  // Open goes first here, the reverse of the request's order.
  SendToRoom(room, Writer(Msg::RoomFlags).Bool(room.open).Bool(room.visible).Take());
  RoomChanged(room);
}

// Reads the object, has it judged, then records it and shows it to the others. The sender gets no
// copy back.
void RoomServer::OnInstantiate(Session& s, const uint8_t* data, size_t size) {
  Reader r(data, size);
  RoomObject o;
  o.firstViewId = static_cast<int>(r.Int(1, INT32_MAX));
  o.viewCount = static_cast<int>(r.Int(1, 64));
  o.prefab = r.Str(128);
  bool roomObject = r.Bool();
  auto pos = r.Floats(3, 3);
  auto rot = r.Floats(4, 4);
  std::copy(pos.begin(), pos.end(), o.pos);
  std::copy(rot.begin(), rot.end(), o.rot);
  const uint8_t type = T(Msg::Instantiate);
  RoomPlayer* sender = PlayerOf(s);
  if (!sender) return Refuse(s, type, RefusalCode::NotInRoom, "not in a room", false);
  Verdict v = referee_.CheckInstantiate(*s.room, *sender, o, roomObject);
  if (!v.ok()) return Apply(s, type, v);
  // Owner and creator are set from the session, not read from the message. A room object belongs
  // to the room and so outlives its creator's stay, while creator still names who made it.
  o.owner = roomObject ? dm::net::kRoomActor : s.actor;
  o.creator = s.actor;
  o.isCar = !roomObject;
  s.room->AddObject(o);
  if (o.isCar) {
    sender->carView = o.firstViewId;
    // A new car starts with no wreck reported, so its own can be credited again.
    sender->wreckCredited = false;
  }
  Writer w(Msg::Instantiated);
  w.Int(o.firstViewId).Int(o.viewCount).Str(o.prefab).Int(o.owner);
  w.Floats(o.pos, 3).Floats(o.rot, 4).Int(o.creator);
  SendToRoom(*s.room, w.Take(), s.actor);
}

void RoomServer::OnDestroy(Session& s, const uint8_t* data, size_t size) {
  Reader r(data, size);
  int viewId = static_cast<int>(r.Int(1, INT32_MAX));
  const uint8_t type = T(Msg::Destroy);
  RoomPlayer* sender = PlayerOf(s);
  if (!sender) return Refuse(s, type, RefusalCode::NotInRoom, "not in a room", false);
  Room& room = *s.room;
  Verdict v = Referee::CheckDestroy(room, *sender, viewId);
  if (!v.ok()) return Apply(s, type, v);
  // Naming any view of an object destroys all of it. For an object with first view 1001 and 4
  // views, a request for 1003 gives id 1001, and buffered calls for 1001 to 1004 go too.
  int id = viewId;
  int views = 1;
  if (const RoomObject* o = room.ObjectOfView(viewId)) {
    id = o->firstViewId;
    views = o->viewCount;
    // Cleared only if the owner's current car is this one; a newer car keeps its entry.
    if (o->isCar)
      if (RoomPlayer* owner = room.Find(o->owner); owner && owner->carView == id)
        owner->carView = 0;
    // The pointer is no good after this, so id and views were copied out before.
    room.RemoveObject(id);
  } else {
    // A view with no live object behind it is treated as a scene view. It is remembered because
    // joiners load it with the scene and must be told it is gone.
    if (room.destroyedSceneViews.size() >= kMaxDestroyedSceneViews)
      return Refuse(s, type, RefusalCode::NotAllowed, "too many scene views destroyed");
    room.destroyedSceneViews.push_back(viewId);
  }
  // A late joiner gets no calls for what is gone.
  std::erase_if(room.buffered,
                [&](const BufferedCall& b) { return b.viewId >= id && b.viewId < id + views; });
  SendToRoom(room, Writer(Msg::Destroyed).Int(id).Take(), s.actor);
}

void RoomServer::OnRpc(Session& s, const uint8_t* data, size_t size) {
  Reader r(data, size);
  int viewId = static_cast<int>(r.Int(1, INT32_MAX));
  std::string name = r.Str(64);
  int target = static_cast<int>(r.Int(0, 4));
  int targetActor = static_cast<int>(r.Int(0, dm::net::kMaxPlayerNumber));
  dm::net::Args args = r.Values(16, 1024);
  const uint8_t type = T(Msg::Rpc);
  RoomPlayer* sender = PlayerOf(s);
  if (!sender) return Refuse(s, type, RefusalCode::NotInRoom, "not in a room", false);
  Room& room = *s.room;
  const auto tgt = static_cast<RpcTarget>(target);
  // The session's chat bucket and the time go along, so the check can also limit how fast this
  // client chats.
  Verdict v =
      Referee::CheckCall(room, *sender, viewId, name, tgt, targetActor, args, s.chat, Now());
  if (!v.ok()) return Apply(s, type, v);

  Writer w(Msg::RpcCall);
  // The packet is built once and its bytes are kept for late joiners, so a replayed call still
  // carries the time it was first sent.
  w.Int(viewId).Str(name).Values(args).Int(s.actor).Double(Now());
  std::string packet = w.Take();
  ++stats_.callsOut;
  switch (tgt) {
    // The one case that always returns the call to its sender.
    case RpcTarget::AllViaServer:
      SendToRoom(room, packet);
      break;
    case RpcTarget::Others:
      SendToRoom(room, packet, s.actor);
      break;
    case RpcTarget::MasterClient:
      // The master can be the sender itself. If no session is found, the call is dropped without
      // an error.
      if (Session* m = SessionOf(room, room.master)) SendTo(*m, packet);
      break;
    case RpcTarget::Player:
      if (Session* t = SessionOf(room, targetActor)) SendTo(*t, packet);
      break;
    case RpcTarget::AllBuffered:
      SendToRoom(room, packet, s.actor);
      // Stored after the send, because the move empties packet. Beyond the limit the oldest call
      // goes first: with room for 3 and A, B, C held, adding D leaves B, C and D.
      room.buffered.push_back({s.actor, viewId, std::move(packet)});
      while (room.buffered.size() > config_.maxBufferedCalls) room.buffered.pop_front();
      break;
  }
}

void RoomServer::OnRemoveBuffered(Session& s) {
  if (!s.room)
    return Refuse(s, T(Msg::RemoveBuffered), RefusalCode::NotInRoom, "not in a room", false);
  const int actor = s.actor;
  // Affects later joiners only: nobody is told, and calls already delivered stay delivered.
  std::erase_if(s.room->buffered, [actor](const BufferedCall& b) { return b.sender == actor; });
}

void RoomServer::OnFriendLookup(Session& s, const uint8_t* data, size_t size) {
  Reader r(data, size);
  auto ids = r.Strs(dm::net::kMaxFriendIds, 64);
  // The message is read before a token is taken, so a malformed one does not use up the allowance.
  if (!s.lookup.Take(Now()))
    return Refuse(s, T(Msg::FriendLookup), RefusalCode::RateLimited, "friend lookups too fast");
  auto found = directory_->Lookup(ids);
  Writer w(Msg::FriendList);
  w.Array(found.size());
  for (auto& f : found) w.Array(4).Str(f.userId).Bool(f.online).Bool(f.inRoom).Str(f.room);
  SendTo(s, w.Take());
}

void RoomServer::OnPing(Session& s, const uint8_t* data, size_t size) {
  Reader r(data, size);
  double t = r.Double();
  // The client's own time comes back unchanged, so it needs to remember nothing: a ping sent at
  // 100.0 and answered at 100.2 took 0.2 seconds. The server's time lets it work out the clock
  // difference.
  SendTo(s, Writer(Msg::Pong).Double(t).Double(Now()).Take());
}

void RoomServer::OnStream(Session& s, const uint8_t* data, size_t size) {
  ++stats_.streamsIn;
  // A stream can trail its view's destruction or its sender's leave (it travels apart from the
  // room traffic): those are dropped without a word.
  RoomPlayer* sender = PlayerOf(s);
  // Unlike the other room handlers, this one does not answer when the sender has no room.
  if (!sender) return;
  Reader r(data, size);
  int viewId = static_cast<int>(r.Int(1, INT32_MAX));
  int64_t seq = r.Int(0, UINT32_MAX);
  bool finite = true;
  // A view, not a copy, so it must be used before the packet is destroyed after this call. The
  // reader also reports whether all numbers were finite, which the check below judges.
  std::string_view values = r.RawValues(dm::net::kMaxStreamValues, size, &finite);
  Verdict v = Referee::CheckStream(*s.room, *sender, viewId, finite);
  if (v.kind == Verdict::Kind::Stale) return;
  if (!v.ok()) return Apply(s, T(Msg::Stream), v);
  Writer w(Msg::StreamData);
  // The values are passed on as the bytes they came in, without encoding them again. The sequence
  // number goes along unchanged, so receivers can tell an older packet from a newer one.
  w.Int(viewId).Int(seq).Int(s.actor).Double(Now()).Raw(values);
  SendToRoom(*s.room, w.Take(), s.actor, true);
}

// ---------------------------------------------------------------------------------------------
// Lobby, directory, player count

ListedRoom RoomServer::Listing(const Room& room) const {
  // The room as the directory gets it. Host and port are this process's public address, where
  // players elsewhere are redirected.
  ListedRoom l;
  l.name = room.name;
  l.players = room.playerCount();
  l.maxPlayers = room.maxPlayers;
  l.open = room.open;
  l.visible = room.visible;
  l.props = room.props;
  l.host = config_.publicHost;
  l.port = port_;
  return l;
}

// Only marks the room; several changes between two flushes are published once, with the state at
// that time.
void RoomServer::RoomChanged(Room& room) {
  dirtyRooms_[room.name] = true;
  lobbyDirty_ = true;
}

void RoomServer::PublishRooms() {
  for (auto& [name, alive] : dirtyRooms_) {
    auto it = rooms_.find(name);
    // Looked up again by name, so a room that has since gone is skipped.
    if (it != rooms_.end()) directory_->PublishRoom(Listing(*it->second));
  }
  dirtyRooms_.clear();
}

// Builds the list the lobby should show, compares it with lobbySent_, the list last shown, and
// sends only the differences. Force makes it run even when nothing was marked.
void RoomServer::FlushLobby(bool force) {
  if (!lobbyDirty_ && !force) return;
  lobbyDirty_ = false;
  // What the lobby shows now: this process's rooms and the others', hidden ones left out.
  std::map<std::string, dm::net::RoomInfo> now;
  for (auto& l : directory_->RemoteRooms()) {
    if (!l.visible) continue;
    dm::net::RoomInfo i;
    i.name = l.name;
    i.playerCount = l.players;
    i.maxPlayers = l.maxPlayers;
    i.open = l.open;
    i.visible = true;
    i.props = l.props;
    now[l.name] = std::move(i);
  }
  // Added after the remote rooms, so for a name in both lists the local, fresher state wins.
  for (auto& [name, room] : rooms_) {
    if (!room->visible) continue;
    dm::net::RoomInfo i;
    i.name = name;
    i.playerCount = room->playerCount();
    i.maxPlayers = room->maxPlayers;
    i.open = room->open;
    i.visible = true;
    i.props = room->props;
    now[name] = std::move(i);
  }
  std::vector<dm::net::RoomInfo> changes;
  // A room that closed for good and one that was hidden look the same here: both are missing from
  // the new list and go out as removed.
  for (auto& [name, info] : lobbySent_)
    if (!now.count(name)) {
      dm::net::RoomInfo gone = info;
      gone.removed = true;
      gone.visible = false;
      changes.push_back(std::move(gone));
    }
  for (auto& [name, info] : now) {
    auto it = lobbySent_.find(name);
    // New rooms and changed ones are sent whole. The visible flag is not compared, since
    // everything in the list is visible.
    if (it == lobbySent_.end() || it->second.playerCount != info.playerCount ||
        it->second.maxPlayers != info.maxPlayers || it->second.open != info.open ||
        it->second.props != info.props)
      changes.push_back(info);
  }
  // Replaced even when nobody is in the lobby, so a later JoinLobby can send this list as it
  // stands. The new entries were copied into changes, so moving the map does not affect them.
  lobbySent_ = std::move(now);
  if (changes.empty()) return;
  for (auto& [id, s] : sessions_)
    if (s->inLobby && !s->kicked) SendRoomList(*s, changes);
}

void RoomServer::SendRoomList(Session& s, const std::vector<dm::net::RoomInfo>& entries) {
  // Long lists go in parts, each well under the largest packet.
  const size_t kPerPacket = 64;
  // 150 entries go out as 64, 64 and 22. An empty list sends nothing at all.
  for (size_t at = 0; at < entries.size(); at += kPerPacket) {
    size_t n = std::min(kPerPacket, entries.size() - at);
    Writer w(Msg::RoomList);
    w.Array(n);
    for (size_t i = at; i < at + n; ++i) {
      auto& e = entries[i];
      w.Array(7).Str(e.name).Int(e.playerCount).Int(e.maxPlayers).Bool(e.open).Bool(e.visible);
      w.Bool(e.removed).Props(e.props);
    }
    SendTo(s, w.Take());
  }
}

// Works out a user's state from all sessions instead of adjusting it, so one user with two
// connections stays online when one closes. Callers therefore change the session first and call
// this after.
void RoomServer::UpdatePresence(const std::string& userId) {
  bool online = false;
  std::string room;
  for (auto& [id, s] : sessions_) {
    if (s->userId != userId || s->kicked) continue;
    online = true;
    // With several sessions in rooms, the first one found names the room.
    if (s->room && room.empty()) room = s->room->name;
  }
  directory_->SetPresence(userId, online, room);
}

// Tells clients the total number of players, at most once per interval and only when it differs
// from the last one sent.
void RoomServer::PushPlayerCount(double now) {
  directory_->SetLocalPlayerCount(helloCount_);
  if (now < nextCountPush_) return;
  int total = directory_->PlayerCount();
  // An unchanged total returns before the next time is set, so after a quiet spell the first
  // change goes out at once.
  if (total == lastCountPushed_) return;
  nextCountPush_ = now + config_.playerCountInterval;
  lastCountPushed_ = total;
  std::string packet = Writer(Msg::PlayerCount).Int(total).Take();
  for (auto& [id, s] : sessions_)
    if (s->hello) SendTo(*s, packet);
}

}  // namespace rooms
