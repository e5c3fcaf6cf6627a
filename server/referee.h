// The service is the match's referee: every room, property, object, call and stream a client
// sends is checked here against what the game itself can send, and by whom. A message that
// breaks a rule is refused (its sender is told and it counts against the sender); one that
// only came too late (its view is gone, its target has left) is dropped without counting.
//
// The rules, by what they guard:
// - A new room: at most 8 and at least 2 players, visible and open, and exactly the six
//   lobby properties the wizard writes: "Mode" one of "RACE", "FREE", "DERBY"; "DerbyMode" 0
//   or 1; "Race" a map of the mode (a free-ride zone) and "Map" that map's scene; in a race
//   room "Laps" 1 to 8 and "Bank" = players x laps x 100; derby and free-ride rooms keep
//   whatever laps and bank the wizard's counters last held.
// - Room properties never change after creation; a room is hidden or closed one way only.
// - Player properties: each player sets its own, of the game's eight keys and their types
//   ("KILLS" never below 0); in a derby the master may set another player's "KILLS".
// - Objects: a player instantiates one live car at a time, from the game's cars, under view
//   ids of its own range; the master alone makes the room's helper object of the room's mode
//   ("RaceHelper", "DerbyHelper", "CoinOnline") and destroys room objects and scene views; a
//   player destroys only its own objects.
// - Remote calls, each with its arguments' count and types and its one target group:
//   "StartRace" and "StartDerbyClassic" from the master, on the mode's helper, once a room;
//   "ChangeManagerValues" from the master, naming players of the room or none;
//   "AddPointToPlayer" to the master, naming its sender as the victim, once per wreck of the
//   sender's car; "RPCWreck" and "RPCRepair" from the car's owner; "UpdateDetachables" from
//   anyone to one player, finite and at most 256 strengths; "RPCChat" on a scene view with the
//   sender's own nickname, at most kMaxChatTextBytes, at most 10 lines in a burst and 2 a
//   second after; "RPCSetLiveTime" from the master on the coin, 0 to 360 seconds;
//   "RPCCollectCoin" from anyone on the coin to everyone, naming the sender's own live car,
//   the first claim of a coin only (the coin pays once, however many cars reached it).
// - State streams only from the view's controller, with finite values.
#pragma once

#include <string>

#include "platform/network/types.h"
#include "server/room.h"
#include "server/room_catalogue.h"

namespace rooms {

struct Verdict {
  enum class Kind { Accept, Refuse, Stale };
  Kind kind = Kind::Accept;
  dm::net::RefusalCode code = dm::net::RefusalCode::Malformed;
  std::string why;

  static Verdict Ok() { return {}; }
  static Verdict No(dm::net::RefusalCode c, std::string why) {
    return {Kind::Refuse, c, std::move(why)};
  }
  static Verdict Late(std::string why) {
    return {Kind::Stale, dm::net::RefusalCode::Stale, std::move(why)};
  }
  bool ok() const { return kind == Kind::Accept; }
};

// Allows `capacity` at once, then `perSecond`.
struct TokenBucket {
  double capacity = 1, perSecond = 1;
  double tokens = -1, last = 0;
  bool Take(double now);
};

class Referee {
 public:
  explicit Referee(const RoomCatalogue& catalogue) : catalogue_(catalogue) {}

  static Verdict CheckIdentity(const std::string& nickname, const std::string& userId);
  Verdict CheckNewRoom(const std::string& name, int maxPlayers, bool visible, bool open,
                       const dm::net::Properties& props, RoomMode* mode) const;
  static Verdict CheckOwnProperties(const dm::net::Properties& props);
  static Verdict CheckPropertySet(const Room& room, const RoomPlayer& sender, int target,
                                  const dm::net::Properties& props);
  Verdict CheckInstantiate(const Room& room, const RoomPlayer& sender, const RoomObject& o,
                           bool roomObject) const;
  static Verdict CheckDestroy(const Room& room, const RoomPlayer& sender, int viewId);
  // On acceptance the room's own records move on (a credited wreck, a started match).
  static Verdict CheckCall(Room& room, RoomPlayer& sender, int viewId, const std::string& name,
                           dm::net::RpcTarget target, int targetActor, const dm::net::Args& args,
                           TokenBucket& chat, double now);
  static Verdict CheckStream(const Room& room, const RoomPlayer& sender, int viewId, bool finite);

 private:
  const RoomCatalogue& catalogue_;
};

// The room object each mode's master makes.
const char* HelperOf(RoomMode mode);

}  // namespace rooms
