// The values the room service carries and the records it reports: typed values, properties,
// players, rooms in the lobby, friends, refusals. Shared by the client kit and the service.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dm::net {

// A typed value of a property, a remote call's argument or a state stream's entry. Each keeps
// its type on the wire: a 32-bit float stays a float, a 32-bit integer an integer.
using FloatArray = std::vector<float>;
using Value = std::variant<std::monostate, bool, int32_t, float, double, std::string, FloatArray>;
using Properties = std::map<std::string, Value>;
using Args = std::vector<Value>;

// Typed reads; nullopt when the value holds another type.
std::optional<int32_t> AsInt(const Value& v);
std::optional<float> AsFloat(const Value& v);
std::optional<bool> AsBool(const Value& v);
std::optional<std::string> AsString(const Value& v);
// A property read as the game reads it: missing or of another type gives def.
int32_t GetInt(const Properties& p, const std::string& key, int32_t def = 0);
float GetFloat(const Properties& p, const std::string& key, float def = 0);
bool GetBool(const Properties& p, const std::string& key, bool def = false);
std::string GetString(const Properties& p, const std::string& key, const std::string& def = "");
// For logs and test messages: 3, 2.5f, "text", [1, 2].
std::string ToText(const Value& v);

// Player numbers start at 1 in each room and are never reused in it; 0 is the room itself (the
// owner of room objects and scene views).
inline constexpr int kRoomActor = 0;

struct Player {
  int actor = 0;
  std::string nickname;
  std::string userId;
  Properties props;
  bool isLocal = false;
  bool isMaster = false;
};

// A room as the lobby lists it. `removed` says the room left the list: it was hidden, emptied
// or closed down.
struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
  bool removed = false;
  Properties props;
};

// Options of a new room. The lobby shows every room property.
struct RoomOptions {
  int maxPlayers = 8;
  bool visible = true;
  bool open = true;
  Properties props;
};

// The answer of a friend lookup for one user id.
struct FriendInfo {
  std::string userId;
  bool online = false;
  bool inRoom = false;
  std::string room;
};

// Why the service dropped one of our messages. `counted` refusals broke a rule (enough of them
// end the connection); the others came too late (a view already gone, a player already left).
enum class RefusalCode : int {
  Malformed = 1,
  TooLarge = 2,
  UnknownMessage = 3,
  NoIdentity = 4,
  NotInRoom = 5,
  NotMaster = 6,
  NotOwner = 7,
  BadProperty = 8,
  BadTarget = 9,
  UnknownCall = 10,
  BadArguments = 11,
  RateLimited = 12,
  RoomPropertiesFixed = 13,
  BadObject = 14,
  Stale = 15,
  BadIdentity = 16,
  NotAllowed = 17,
};
struct Refusal {
  int requestType = 0;  // the wire type of the dropped message
  RefusalCode code = RefusalCode::Malformed;
  std::string message;
  bool counted = true;
};

// Why a join or a join-or-create failed.
enum class JoinError : int {
  RoomMissing = 1,
  RoomFull = 2,
  RoomClosed = 3,
  SameUserInRoom = 4,
  NoIdentity = 5,
  BadRoom = 6,    // options or properties that no room of the game has
  BadPlayer = 7,  // player properties that break their rules
  AlreadyInRoom = 8,
  NotConnected = 9,
  ServiceMoved = 10,  // the room's service could not be reached
};

enum class DisconnectCause {
  None,
  ClientDisconnect,  // this client asked
  CannotConnect,     // no service answered at the address
  Timeout,           // the service stopped answering
  ServerClosed,      // the service ended the connection: it is shutting down
  TooManyRefusals,   // the service ended the connection: this client kept breaking its rules
  ProtocolMismatch,  // the service speaks another version of the protocol
  BadAddress,        // the service address cannot be used
};
const char* DisconnectCauseName(DisconnectCause c);

// Targets of a remote call.
enum class RpcTarget : int {
  AllViaServer = 0,  // everyone, the sender too, in the one order the service gives
  Others = 1,        // everyone but the sender
  MasterClient = 2,  // the master client when the service delivers it
  Player = 3,        // one player
  AllBuffered = 4,   // the sender at once, the others now and every later joiner
};

}  // namespace dm::net
