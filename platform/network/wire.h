// The wire format between the client kit and the room service.
//
// Transport: ENet, two channels. Channel 0 is reliable and ordered and carries all room
// traffic (joins, leaves, properties, objects, remote calls), so everything on it has one
// order; channel 1 is unreliable and sequenced and carries state streams only.
//
// A packet is one message: one byte naming its type, then its fields as consecutive msgpack
// objects (integers, 32-bit floats, 64-bit floats, booleans, UTF-8 strings, arrays, maps of
// string keys). Every receiver checks a packet's size against its type's limit before it
// parses anything, and parses with limits on array and map lengths and nesting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network/types.h"

namespace dm::net::wire {

inline constexpr int kProtocolVersion = 1;
inline constexpr uint8_t kRoomChannel = 0;
inline constexpr uint8_t kStreamChannel = 1;
inline constexpr size_t kChannelCount = 2;
// No packet either way is larger (the service splits long room lists).
inline constexpr size_t kMaxPacket = 64 * 1024;

// ENet's disconnect data: why the service ended a connection. A connection that timed out
// carries None too.
enum class Goodbye : uint32_t { None = 0, TooManyRefusals = 1, ProtocolMismatch = 2, Shutdown = 3 };

// Message types. The fields of each follow its name, in order.
enum class Msg : uint8_t {
  // client -> service, channel 0
  Hello = 1,            // protocol version
  Identify = 2,         // nickname, user id
  JoinLobby = 3,        //
  LeaveLobby = 4,       //
  CreateOrJoin = 5,     // room name, max players, visible, open, room props (map), player props
  Join = 6,             // room name, player props
  Leave = 7,            //
  SetPlayerProps = 8,   // target player, props
  SetRoomProps = 9,     // props (always refused: room properties are fixed at creation)
  SetRoomFlags = 10,    // visible (bool or nil), open (bool or nil)
  Instantiate = 11,     // first view id, view count, template name, room object, pos [3], rot [4]
  Destroy = 12,         // view id
  Rpc = 13,             // view id, call name, target, target player, args (array)
  RemoveBuffered = 14,  //
  FriendLookup = 15,    // user ids (array)
  Ping = 16,            // client time (float64)
  // client -> service, channel 1
  Stream = 17,  // view id, sequence, values (array)

  // service -> client, channel 0
  Welcome = 64,         // protocol version, server time, players on the service
  Refused = 65,         // request type, code, message, counted
  LobbyJoined = 66,     //
  LobbyLeft = 67,       //
  RoomList = 68,        // entries: [name, players, max, open, visible, removed, props]...
  PlayerCount = 69,     // players on the service
  Joined = 70,          // created, room name, max, open, visible, props, your player, master,
                        // players: [player, nickname, user id, props]...
  JoinFailed = 71,      // code, message
  Redirect = 72,        // host, port, room name: the room lives on another service process
  Left = 73,            //
  PlayerEntered = 74,   // player, nickname, user id, props
  PlayerLeft = 75,      // player
  MasterChanged = 76,   // player
  PlayerProps = 77,     // player, changed props, sender
  RoomFlags = 78,       // open, visible
  Instantiated = 79,    // first view id, view count, template name, owner (0: room), pos, rot,
                        // creator
  Destroyed = 80,       // view id
  SceneViewsGone = 81,  // view ids (array): scene views the master destroyed
  RpcCall = 82,         // view id, call name, args, sender, server time
  FriendList = 83,      // [user id, online, in room, room name]...
  Pong = 84,            // client time, server time
  // service -> client, channel 1
  StreamData = 85,  // view id, sequence, sender, server time, values
};

// The largest packet of each type a client may send; 0 for types a client never sends.
size_t ClientLimit(uint8_t type);
const char* MsgName(uint8_t type);

// A field that is missing, of the wrong type or past its limit.
class Malformed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds one message.
class Writer {
 public:
  explicit Writer(Msg type);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  Writer& Int(int64_t v);
  Writer& Bool(bool v);
  Writer& Float(float v);
  Writer& Double(double v);
  Writer& Str(std::string_view v);
  Writer& Nil();
  Writer& Val(const Value& v);
  Writer& Props(const Properties& p);
  Writer& Values(const std::vector<Value>& v);
  Writer& Floats(const float* v, size_t n);
  Writer& Strs(const std::vector<std::string>& v);
  Writer& Ints(const std::vector<int>& v);
  Writer& Array(size_t n);  // the next n items form an array
  // Bytes already in this format (a relayed value array).
  Writer& Raw(std::string_view bytes);
  const std::string& bytes() const;
  std::string Take();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads one message field by field. Every read throws Malformed on a wrong type, a value out
// of its range or a field past the end.
class Reader {
 public:
  // `data` is the whole packet, type byte included.
  Reader(const void* data, size_t size);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  uint8_t type() const { return type_; }
  int64_t Int(int64_t lo, int64_t hi);
  bool Bool();
  float Float();  // a 32-bit float (a 64-bit float or an integer is refused)
  double Double();
  std::string Str(size_t maxBytes);
  bool IsNil();  // the next field is nil (then read it with Skip)
  void Skip();
  Value Val(size_t maxBytes);
  Properties Props(size_t maxCount, size_t maxBytes);
  std::vector<Value> Values(size_t maxCount, size_t maxBytes);
  std::vector<float> Floats(size_t minCount, size_t maxCount);
  std::vector<std::string> Strs(size_t maxCount, size_t maxBytes);
  std::vector<int> Ints(size_t maxCount, int64_t lo, int64_t hi);
  size_t Array(size_t maxCount);  // enters an array; its items are read next
  // The raw bytes of the next field, checked to be a well-formed array of values.
  std::string_view RawValues(size_t maxCount, size_t maxBytes, bool* allFinite);
  bool AtEnd() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  uint8_t type_ = 0;
};

// Strings the service accepts from a client: valid UTF-8.
bool IsUtf8(std::string_view s);
bool IsFinite(const Value& v);

}  // namespace dm::net::wire
