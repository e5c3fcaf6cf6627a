// The directory on Redis, shared by every process of the service.
//
// Keys (all under "dentmoor:"):
//   servers              hash: process id -> "host:port" where its clients connect
//   alive:<id>           set by each process every second, gone 5 s after it stops
//   count:<id>           that process's connected players, with the same life
//   presence:<id>        hash: user id -> room name ("" when in no room) of that process
//   rooms                hash: room name -> the room's listing, its process id first
//   rooms:version        raised on every change of `rooms`, so a process reads them only then
// A process that dies without saying so drops out within 5 s: its listings, players and count
// are ignored and cleared by the next process that notices.
//
// Every command goes as an argument vector, so a room name or a user id is data to Redis and
// never part of a command.
#include <hiredis/hiredis.h>

#include <map>
#include <random>
#include <set>

#include "platform/network/client.h"
#include "platform/network/wire.h"
#include "server/directory.h"
#include "server/server_log.h"

namespace rooms {

namespace {

// Shares rooms, presence and player counts between processes through one blocking Redis
// connection, with local copies that remain when it breaks. Room changes are written at once and
// raise a version; Tick sends heartbeats, refreshes the live processes and then the room list, and
// reconnects after a failure. Once connected, commands go through Cmd, which drops c_ when the
// connection is lost, so a method can lose it halfway and its later commands do nothing. Start
// must succeed before the rest is of use.
const char* kPrefix = "dentmoor:";
const double kHeartbeat = 1.0;
const double kRoomPoll = 0.25;
const char* kLife = "5000";  // ms

// Owns one hiredis reply and frees it once; the declared moves rule out copying. The accessors
// test for null and type, so a failed command reads as an empty string or 0.
struct Reply {
  redisReply* r = nullptr;
  Reply() = default;
  explicit Reply(redisReply* p) : r(p) {}
  Reply(Reply&& o) noexcept : r(o.r) { o.r = nullptr; }
  Reply& operator=(Reply&& o) noexcept {
    std::swap(r, o.r);
    return *this;
  }
  ~Reply() {
    if (r) freeReplyObject(r);
  }
  bool ok() const { return r && r->type != REDIS_REPLY_ERROR; }
  bool isString() const { return r && r->type == REDIS_REPLY_STRING; }
  std::string str() const { return isString() ? std::string(r->str, r->len) : std::string(); }
  long long integer() const { return r && r->type == REDIS_REPLY_INTEGER ? r->integer : 0; }
};

std::string Key(const std::string& k) {
  return kPrefix + k;
}

// The order of the fields must match DecodeListing, in every process that shares the directory.
std::string EncodeListing(const std::string& owner, const ListedRoom& r) {
  dm::net::wire::Writer w(dm::net::wire::Msg::RoomList);
  w.Str(owner).Str(r.host).Int(r.port).Str(r.name).Int(r.players).Int(r.maxPlayers);
  w.Bool(r.open).Bool(r.visible).Props(r.props);
  return w.Take();
}

// The limits guard against a listing that is damaged or written differently: the reader throws
// Malformed, and the caller gets false with the outputs perhaps half filled.
bool DecodeListing(const std::string& bytes, std::string* owner, ListedRoom* r) {
  try {
    dm::net::wire::Reader rd(bytes.data(), bytes.size());
    *owner = rd.Str(64);
    r->host = rd.Str(256);
    r->port = static_cast<uint16_t>(rd.Int(1, 65535));
    r->name = rd.Str(256);
    r->players = static_cast<int>(rd.Int(0, 1000));
    r->maxPlayers = static_cast<int>(rd.Int(0, 1000));
    r->open = rd.Bool();
    r->visible = rd.Bool();
    r->props = rd.Props(64, 16 * 1024);
    return true;
  } catch (const dm::net::wire::Malformed&) {
    return false;
  }
}

class RedisDirectory final : public Directory {
 public:
  RedisDirectory(std::string host, int port) : redisHost_(std::move(host)), redisPort_(port) {
    std::random_device rd;
    // A new 64-bit id per run, as 16 hex digits plus the closing zero in buf. A restarted process
    // therefore counts as a different one, and what its earlier run left is treated as a dead
    // process's.
    std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
    id_ = buf;
  }
  ~RedisDirectory() override {
    if (c_) redisFree(c_);
  }

  bool Start(const std::string& host, uint16_t port, std::string* why) override {
    selfAddress_ = host + ":" + std::to_string(port);
    selfHost_ = host;
    selfPort_ = port;
    if (!Connect()) {
      *why = "the directory at redis://" + redisHost_ + ":" + std::to_string(redisPort_) +
             " cannot be used: " + lastError_;
      return false;
    }
    Cmd({"DEL", Key("presence:" + id_)});
    Cmd({"HSET", Key("servers"), id_, selfAddress_});
    Heartbeat();
    // Has to come before RefreshRooms, which deletes listings whose owner is not in liveServers_;
    // with that set still empty, the rooms of all other processes would go.
    RefreshServers();
    RefreshRooms(true);
    return true;
  }

  bool ClaimRoom(const ListedRoom& room, std::string* host, uint16_t* port) override {
    if (!Usable()) return true;  // the directory is away: this process serves alone meanwhile
    std::string blob = EncodeListing(id_, room);
    // HSETNX writes only if the name is unlisted and does so atomically, so of two processes
    // claiming a new name at the same moment one gets 1 and the other 0.
    Reply set = Cmd({"HSETNX", Key("rooms"), room.name, blob});
    if (!set.ok()) return true;
    if (set.integer() == 1) {
      Bump();
      ours_.insert(room.name);
      return true;
    }
    std::string owner;
    ListedRoom other;
    Reply cur = Cmd({"HGET", Key("rooms"), room.name});
    // A refusal needs a readable listing of another process that is still alive. A listing of this
    // process's own, or one that cannot be decoded, does not block the claim.
    if (cur.isString() && DecodeListing(cur.str(), &owner, &other) && owner != id_ &&
        IsAlive(owner)) {
      *host = other.host;
      *port = other.port;
      return false;
    }
    // Its holder is gone: the name is free again.
    Cmd({"HSET", Key("rooms"), room.name, blob});
    Bump();
    ours_.insert(room.name);
    return true;
  }

  bool FindRoom(const std::string& name, std::string* host, uint16_t* port) override {
    if (!Usable()) return false;
    Reply cur = Cmd({"HGET", Key("rooms"), name});
    std::string owner;
    ListedRoom other;
    if (!cur.isString() || !DecodeListing(cur.str(), &owner, &other)) return false;
    if (owner == id_ || !IsAlive(owner)) return false;
    *host = other.host;
    *port = other.port;
    return true;
  }

  void PublishRoom(const ListedRoom& room) override {
    ours_.insert(room.name);
    if (!Usable()) return;
    Cmd({"HSET", Key("rooms"), room.name, EncodeListing(id_, room)});
    Bump();
  }

  void RemoveRoom(const std::string& name) override {
    ours_.erase(name);
    if (!Usable()) return;
    Reply cur = Cmd({"HGET", Key("rooms"), name});
    std::string owner;
    ListedRoom other;
    // Another process may have taken the name over, so the listing is deleted only if its owner is
    // still this one.
    if (cur.isString() && DecodeListing(cur.str(), &owner, &other) && owner == id_) {
      Cmd({"HDEL", Key("rooms"), name});
      Bump();
    }
  }

  void SetPresence(const std::string& userId, bool online, const std::string& room) override {
    // The local map is updated even without a connection; Lookup answers from it and Republish
    // sends it again later.
    if (online)
      presence_[userId] = room;
    else
      presence_.erase(userId);
    if (!Usable()) return;
    if (online)
      Cmd({"HSET", Key("presence:" + id_), userId, room});
    else
      Cmd({"HDEL", Key("presence:" + id_), userId});
  }

  std::vector<dm::net::FriendInfo> Lookup(const std::vector<std::string>& ids) override {
    std::vector<dm::net::FriendInfo> out(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) out[i].userId = ids[i];
    // The first room found for a user stays. Local presence is taken first, so it wins over a
    // remote one, but a user online here in no room can still get a room from another process.
    auto take = [&](size_t i, const std::string& room) {
      out[i].online = true;
      if (!room.empty() && !out[i].inRoom) {
        out[i].inRoom = true;
        out[i].room = room;
      }
    };
    for (size_t i = 0; i < ids.size(); ++i) {
      auto it = presence_.find(ids[i]);
      if (it != presence_.end()) take(i, it->second);
    }
    if (!Usable() || ids.empty()) return out;
    for (auto& sid : liveServers_) {
      if (sid == id_) continue;
      std::vector<std::string> args = {"HMGET", Key("presence:" + sid)};
      args.insert(args.end(), ids.begin(), ids.end());
      Reply r = Cmd(args);
      // HMGET answers in the order of its fields, with nil for a user not found; element i belongs
      // to ids[i] only when the counts agree.
      if (!r.ok() || r.r->type != REDIS_REPLY_ARRAY || r.r->elements != ids.size()) continue;
      for (size_t i = 0; i < ids.size(); ++i) {
        redisReply* e = r.r->element[i];
        if (e->type == REDIS_REPLY_STRING) take(i, std::string(e->str, e->len));
      }
    }
    return out;
  }

  void SetLocalPlayerCount(int count) override {
    if (count == localCount_) return;
    localCount_ = count;
    if (Usable()) Cmd({"SET", Key("count:" + id_), std::to_string(localCount_), "PX", kLife});
  }

  int PlayerCount() override { return localCount_ + remoteCount_; }

  const std::vector<ListedRoom>& RemoteRooms() override { return remote_; }

  bool Tick(double now) override {
    if (!c_) {
      if (now < nextReconnect_) return false;
      // At most one attempt a second, since Connect can block the caller for about a second
      // itself.
      nextReconnect_ = now + 1.0;
      if (!Connect()) return false;
      ServerLog::Line("directory: redis://%s:%d is back", redisHost_.c_str(), redisPort_);
      Republish();
    }
    bool changed = false;
    if (now >= nextHeartbeat_) {
      nextHeartbeat_ = now + kHeartbeat;
      Heartbeat();
      changed |= RefreshServers();
    }
    if (now >= nextRoomPoll_) {
      nextRoomPoll_ = now + kRoomPoll;
      // A process that died raised no version, so a change in the live set forces a read of the
      // rooms to drop its listings.
      changed |= RefreshRooms(changed);
    }
    return changed;
  }

  void Stop() override {
    if (!Usable()) return;
    // Walks a copy, because RemoveRoom erases from ours_ and would invalidate the iterator.
    for (auto& name : std::set<std::string>(ours_)) RemoveRoom(name);
    Cmd({"DEL", Key("presence:" + id_)});
    Cmd({"DEL", Key("alive:" + id_)});
    Cmd({"DEL", Key("count:" + id_)});
    Cmd({"HDEL", Key("servers"), id_});
    Bump();
  }

 private:
  bool Connect() {
    if (c_) redisFree(c_);
    timeval tv{1, 0};
    c_ = redisConnectWithTimeout(redisHost_.c_str(), redisPort_, tv);
    if (!c_ || c_->err) {
      lastError_ = c_ ? c_->errstr : "out of memory";
      if (c_) redisFree(c_);
      c_ = nullptr;
      return false;
    }
    // Commands block the server's loop, so a read or write gives up after 0.5 s; connecting gets 1
    // s.
    timeval cmd{0, 500000};
    redisSetTimeout(c_, cmd);
    // A connection that opens may still be unusable, for example when Redis demands a password and
    // answers with an error.
    Reply pong(static_cast<redisReply*>(redisCommand(c_, "PING")));
    if (!pong.ok()) {
      lastError_ = c_->err ? c_->errstr : "no answer to PING";
      redisFree(c_);
      c_ = nullptr;
      return false;
    }
    return true;
  }

  bool Usable() const { return c_ != nullptr; }

  Reply Cmd(const std::vector<std::string>& args) {
    if (!c_) return Reply();
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    // Passing lengths keeps names with spaces or zero bytes whole. The pointers refer to args,
    // which outlives the call.
    for (auto& a : args) {
      argv.push_back(a.data());
      lens.push_back(a.size());
    }
    Reply r(static_cast<redisReply*>(
        redisCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), lens.data())));
    // hiredis returns null when the context is broken, and such a context cannot be used again. An
    // error reply is not null and keeps the connection.
    if (!r.r) {
      // The connection broke: go on alone and try again from the next tick.
      ServerLog::Line("directory: redis://%s:%d failed: %s", redisHost_.c_str(), redisPort_,
                      c_->errstr);
      redisFree(c_);
      c_ = nullptr;
    }
    return r;
  }

  void Bump() { Cmd({"INCR", Key("rooms:version")}); }

  void Heartbeat() {
    Cmd({"SET", Key("alive:" + id_), "1", "PX", kLife});
    Cmd({"SET", Key("count:" + id_), std::to_string(localCount_), "PX", kLife});
  }

  // After the directory was away: say again what this process holds.
  void Republish() {
    Cmd({"HSET", Key("servers"), id_, selfAddress_});
    Heartbeat();
    for (auto& [uid, room] : presence_) Cmd({"HSET", Key("presence:" + id_), uid, room});
    lastVersion_ = -1;
  }

  bool IsAlive(const std::string& sid) {
    if (sid == id_) return true;
    Reply r = Cmd({"EXISTS", Key("alive:" + sid)});
    return r.integer() == 1;
  }

  // The live processes and their player counts; clears what dead ones left. True when the set
  // of live processes changed.
  bool RefreshServers() {
    Reply all = Cmd({"HGETALL", Key("servers")});
    if (!all.ok() || all.r->type != REDIS_REPLY_ARRAY) return false;
    std::set<std::string> live;
    int remote = 0;
    for (size_t i = 0; i + 1 < all.r->elements; i += 2) {
      std::string sid(all.r->element[i]->str, all.r->element[i]->len);
      if (sid == id_) {
        live.insert(sid);
        continue;
      }
      Reply count = Cmd({"GET", Key("count:" + sid)});
      if (IsAlive(sid)) {
        live.insert(sid);
        if (count.isString()) remote += std::atoi(count.str().c_str());
      } else {
        // The dead process's alive and count keys expire by themselves; these two entries have no
        // expiry and need deleting. Its rooms are dropped by RefreshRooms.
        Cmd({"HDEL", Key("servers"), sid});
        Cmd({"DEL", Key("presence:" + sid)});
      }
    }
    remoteCount_ = remote;
    bool changed = live != liveServers_;
    liveServers_ = std::move(live);
    return changed;
  }

  bool RefreshRooms(bool force) {
    // The version is read before the rooms: a change that lands in between may be read now, and
    // its higher number causes another read at the next poll. The other order could miss it.
    Reply v = Cmd({"GET", Key("rooms:version")});
    long long version = v.isString() ? std::atoll(v.str().c_str()) : 0;
    if (!force && version == lastVersion_) return false;
    lastVersion_ = version;
    Reply all = Cmd({"HGETALL", Key("rooms")});
    if (!all.ok() || all.r->type != REDIS_REPLY_ARRAY) return false;
    std::vector<ListedRoom> rooms;
    for (size_t i = 0; i + 1 < all.r->elements; i += 2) {
      std::string name(all.r->element[i]->str, all.r->element[i]->len);
      std::string blob(all.r->element[i + 1]->str, all.r->element[i + 1]->len);
      std::string owner;
      ListedRoom r;
      if (!DecodeListing(blob, &owner, &r)) continue;
      if (owner == id_) continue;
      if (!liveServers_.count(owner)) {
        Cmd({"HDEL", Key("rooms"), name});
        continue;
      }
      rooms.push_back(std::move(r));
    }
    bool changed = rooms.size() != remote_.size();
    // Compares by position, so the same rooms in another order also count as changed.
    for (size_t i = 0; !changed && i < rooms.size(); ++i) {
      const auto &a = rooms[i], &b = remote_[i];
      changed = a.name != b.name || a.players != b.players || a.maxPlayers != b.maxPlayers ||
                a.open != b.open || a.visible != b.visible || a.props != b.props ||
                a.host != b.host || a.port != b.port;
    }
    remote_ = std::move(rooms);
    return changed;
  }

  std::string redisHost_;
  int redisPort_;
  redisContext* c_ = nullptr;
  std::string lastError_;
  std::string id_;
  std::string selfAddress_, selfHost_;
  uint16_t selfPort_ = 0;
  std::set<std::string> ours_;
  std::map<std::string, std::string> presence_;
  std::set<std::string> liveServers_;
  std::vector<ListedRoom> remote_;
  int localCount_ = 0, remoteCount_ = 0;
  long long lastVersion_ = -1;
  double nextHeartbeat_ = 0, nextRoomPoll_ = 0, nextReconnect_ = 0;
};

}  // namespace

// Checks and splits the address; no connection is made until Start. rfind with position 0 tests
// the prefix alone, without searching the rest of the url.
std::unique_ptr<Directory> MakeRedisDirectory(const std::string& url, std::string* why) {
  const std::string scheme = "redis://";
  std::string host;
  uint16_t port = 0;
  if (url.rfind(scheme, 0) != 0 ||
      !dm::net::Client::ParseAddress(url.substr(scheme.size()), &host, &port)) {
    *why = "'" + url + "' is not redis://HOST:PORT";
    return nullptr;
  }
  return std::make_unique<RedisDirectory>(host, port);
}

}  // namespace rooms
