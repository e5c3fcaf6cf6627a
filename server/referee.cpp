/*
 * Judges each client message against the room's records and the game's catalogue and answers with
 * a Verdict. Every check stops at the first rule that fails, so the order of its tests decides
 * whether a sender is refused, and with which code, or merely told it came late. The type tests
 * run before the values are read, because std::get throws on the wrong type. CheckCall is the one
 * check that changes room state: it marks matches started, wrecks credited and coins collected and
 * draws on the chat bucket, so it must run just once per message.
 */
#include "server/referee.h"

#include <algorithm>
#include <cmath>

#include "platform/network/client.h"
#include "platform/network/wire.h"

namespace rooms {

using dm::net::Args;
using dm::net::Properties;
using dm::net::RefusalCode;
using dm::net::RpcTarget;
using dm::net::Value;

// Refills lazily from the time passed since the last call, so no timer is needed. Negative tokens
// mark a bucket not used yet, which starts full. With capacity 10 and perSecond 2, ten calls at
// one instant pass and the eleventh fails; half a second later one token is back. The times passed
// in must not run backwards.
bool TokenBucket::Take(double now) {
  if (tokens < 0) {
    tokens = capacity;
    last = now;
  }
  tokens = std::min(capacity, tokens + (now - last) * perSecond);
  last = now;
  // A failed attempt costs nothing, and the fraction earned so far stays in tokens, so repeated
  // early calls do not delay the next success.
  if (tokens < 1) return false;
  tokens -= 1;
  return true;
}

// CheckInstantiate and CheckCall compare an object's prefab with this name, so it must match the
// client's spelling exactly. The result points to a string literal and is never freed.
const char* HelperOf(RoomMode mode) {
  switch (mode) {
    case RoomMode::Race:
      return "RaceHelper";
    case RoomMode::Derby:
      return "DerbyHelper";
    case RoomMode::FreeRide:
      return "CoinOnline";
  }
  return "";
}

namespace {
// These limits are inclusive. The refusal texts in CheckNewRoom spell the same numbers out, so
// both must change together.
const int kMinPlayers = 2;
const int kMaxPlayers = 8;
const int kMinLaps = 1;
const int kMaxLaps = 8;
// Counts array elements, not bytes.
const size_t kMaxStrengths = 256;
const float kCoinLife = 360;

bool IsInt(const Value& v) {
  return std::holds_alternative<int32_t>(v);
}
bool IsStr(const Value& v) {
  return std::holds_alternative<std::string>(v);
}

// Throws std::bad_variant_access if the value is not a string, so callers first prove the type
// with IsStr or ArgsAre.
std::string Str(const Value& v) {
  return std::get<std::string>(v);
}

// The game's player properties and their types.
enum class Kind { Int, Float, Bool };
// Matches the key exactly, including case, and writes *kind only when it returns true.
bool PlayerKey(const std::string& key, Kind* kind) {
  static const struct {
    const char* key;
    Kind kind;
  } keys[] = {{"CarWheels", Kind::Int}, {"KILLS", Kind::Int},  {"LEVEL", Kind::Int},
              {"AVATAR", Kind::Int},    {"SkinID", Kind::Int}, {"Suspension", Kind::Float},
              {"Camber", Kind::Float},  {"X2", Kind::Bool}};
  for (auto& k : keys)
    if (key == k.key) {
      *kind = k.kind;
      return true;
    }
  return false;
}

Verdict CheckOne(const std::string& key, const Value& v) {
  Kind kind;
  if (!PlayerKey(key, &kind))
    return Verdict::No(RefusalCode::BadProperty, "'" + key + "' is no player property");
  // No conversion is made: an integer 1 sent for 'Camber' is refused, because that key wants a
  // float.
  bool typed = (kind == Kind::Int && IsInt(v)) ||
               (kind == Kind::Float && std::holds_alternative<float>(v)) ||
               (kind == Kind::Bool && std::holds_alternative<bool>(v));
  if (!typed) return Verdict::No(RefusalCode::BadProperty, "'" + key + "' has the wrong type");
  // NaN and infinity are floats by type, so the test above lets them through and this one has to
  // stop them.
  if (!dm::net::wire::IsFinite(v))
    return Verdict::No(RefusalCode::BadProperty, "'" + key + "' is not a finite number");
  // The get cannot throw here: 'KILLS' is listed as Int and the type has been proved.
  if (key == "KILLS" && std::get<int32_t>(v) < 0)
    return Verdict::No(RefusalCode::BadProperty, "'KILLS' below 0");
  return Verdict::Ok();
}

// Lower-case digits fail, so an id has one spelling as far as case goes: "1F" passes and "1f" does
// not. That matters because ids are compared as plain text elsewhere.
bool IsUserId(const std::string& id) {
  if (id.empty() || id.size() > dm::net::kMaxUserIdChars) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// Compares each argument's index in the variant with the expected one, in order. The count is
// tested first, which keeps args[i] in bounds. A true result is what lets CheckCall use args[n]
// and std::get without further tests.
bool ArgsAre(const Args& args, std::initializer_list<int> kinds) {
  if (args.size() != kinds.size()) return false;
  size_t i = 0;
  for (int k : kinds)
    if (args[i++].index() != static_cast<size_t>(k)) return false;
  return true;
}
// Indices of the value variant's types.
constexpr int kInt = 2, kStr = 5, kFloat = 3, kFloats = 6;

// Looks at string arguments only; values of other types pass untouched.
bool AllUtf8(const Args& args) {
  for (auto& a : args)
    if (IsStr(a) && !dm::net::wire::IsUtf8(std::get<std::string>(a))) return false;
  return true;
}
}  // namespace

Verdict Referee::CheckIdentity(const std::string& nickname, const std::string& userId) {
  if (nickname.empty() || nickname.size() > dm::net::kMaxNicknameBytes ||
      !dm::net::wire::IsUtf8(nickname))
    return Verdict::No(RefusalCode::BadIdentity, "the nickname must be 1 to 128 bytes of UTF-8");
  // The bytes are read as unsigned on purpose: where char is signed, the bytes of a multi-byte
  // UTF-8 character would be negative and be taken for control characters.
  for (unsigned char c : nickname)
    if (c < 0x20 || c == 0x7f)
      return Verdict::No(RefusalCode::BadIdentity, "the nickname holds a control character");
  if (!IsUserId(userId))
    return Verdict::No(RefusalCode::BadIdentity,
                       "the user id must be 1 to 8 upper-case hexadecimal digits");
  return Verdict::Ok();
}

// Works from presence to type to value, since each stage relies on the one before. *mode is
// written once the map has been accepted, but a race can still be refused after that for its laps
// or bank, so callers may use *mode only when the verdict is Ok.
Verdict Referee::CheckNewRoom(const std::string& name, int maxPlayers, bool visible, bool open,
                              const Properties& props, RoomMode* mode) const {
  auto bad = [](std::string why) { return Verdict::No(RefusalCode::BadProperty, std::move(why)); };
  if (name.empty() || name.size() > 64 || !dm::net::wire::IsUtf8(name))
    return bad("a room name must be 1 to 64 bytes of UTF-8");
  if (maxPlayers < kMinPlayers || maxPlayers > kMaxPlayers)
    return bad("a room holds 2 to 8 players");
  if (!visible || !open) return bad("a new room is visible and open");
  static const char* keys[] = {"Map", "Mode", "Race", "DerbyMode", "Laps", "Bank"};
  // Presence comes first because at() below throws on a missing key.
  for (const char* k : keys)
    if (!props.count(k)) return bad(std::string("the room property '") + k + "' is missing");
  // All six keys are known to be there, so a size of six also proves that there is no extra one.
  if (props.size() != 6) return bad("a room carries exactly its six lobby properties");
  for (const char* k : {"Map", "Mode"})
    if (!IsStr(props.at(k))) return bad(std::string("'") + k + "' must be text");
  for (const char* k : {"Race", "DerbyMode", "Laps", "Bank"})
    if (!IsInt(props.at(k))) return bad(std::string("'") + k + "' must be a 32-bit integer");
  const std::string modeName = Str(props.at("Mode"));
  const std::string map = Str(props.at("Map"));
  const int race = std::get<int32_t>(props.at("Race"));
  const int derbyMode = std::get<int32_t>(props.at("DerbyMode"));
  const int laps = std::get<int32_t>(props.at("Laps"));
  const int bank = std::get<int32_t>(props.at("Bank"));
  if (derbyMode != 0 && derbyMode != 1) return bad("'DerbyMode' is 0 or 1");

  if (modeName == "RACE" || modeName == "DERBY") {
    const auto& maps = modeName == "RACE" ? catalogue_.raceMaps : catalogue_.derbyMaps;
    // Keeps the index in bounds for maps[race] below. If the mode has no maps, every index is
    // refused.
    if (race < 0 || race >= static_cast<int>(maps.size()))
      return bad("'Race' " + std::to_string(race) + " names no map of the mode");
    if (map != maps[race])
      return bad("'Map' '" + map + "' is not the scene of map " + std::to_string(race));
    *mode = modeName == "RACE" ? RoomMode::Race : RoomMode::Derby;
  } else if (modeName == "FREE") {
    // A catalogue without a free-ride map turns the mode off, even for a room whose 'Map' is empty
    // too.
    if (catalogue_.freeRideMap.empty() || map != catalogue_.freeRideMap)
      return bad("'Map' '" + map + "' is not the free-ride map");
    if (race < 0 || race >= catalogue_.freeRideZones)
      return bad("'Race' " + std::to_string(race) + " names no free-ride zone");
    *mode = RoomMode::FreeRide;
  } else {
    return bad("'Mode' must be RACE, FREE or DERBY");
  }
  if (*mode == RoomMode::Race) {
    // Bounding laps before the multiplication keeps the product at 8 x 8 x 100 = 6400 at most, so
    // it cannot overflow.
    if (laps < kMinLaps || laps > kMaxLaps) return bad("a race has 1 to 8 laps");
    // For example, 4 players and 3 laps need a bank of 1200. The player count is the room's
    // maximum, not the number present.
    if (bank != maxPlayers * laps * 100) return bad("'Bank' must be players x laps x 100");
  }
  return Verdict::Ok();
}

// One bad property refuses the whole set. An empty set passes here; CheckPropertySet turns it away
// itself.
Verdict Referee::CheckOwnProperties(const Properties& props) {
  for (auto& [k, v] : props) {
    Verdict r = CheckOne(k, v);
    if (!r.ok()) return r;
  }
  return Verdict::Ok();
}

Verdict Referee::CheckPropertySet(const Room& room, const RoomPlayer& sender, int target,
                                  const Properties& props) {
  // Tested before the properties, so a set aimed at a player who has left is late rather than
  // refused, whatever it holds.
  if (!room.Find(target)) return Verdict::Late("no player " + std::to_string(target));
  if (props.empty()) return Verdict::No(RefusalCode::BadProperty, "no property to set");
  Verdict own = CheckOwnProperties(props);
  if (!own.ok()) return own;
  if (target == sender.actor) return Verdict::Ok();
  // The derby's kill ledger: its master keeps everyone's kills.
  bool ledger = room.mode == RoomMode::Derby && sender.actor == room.master && props.size() == 1 &&
                props.count("KILLS");
  // The ledger case demands exactly one property, so no other key can ride along with 'KILLS'. Its
  // type and range were already checked above.
  if (!ledger)
    return Verdict::No(RefusalCode::NotOwner,
                       "only the derby's master sets another player's 'KILLS'");
  return Verdict::Ok();
}

// Only judges the request; adding the object and recording the player's car are left to the
// caller.
Verdict Referee::CheckInstantiate(const Room& room, const RoomPlayer& sender, const RoomObject& o,
                                  bool roomObject) const {
  using dm::net::kViewIdsPerPlayer;
  // Also bounds the loop over the view ids below.
  if (o.viewCount < 1 || o.viewCount > 16)
    return Verdict::No(RefusalCode::BadObject, "an object has 1 to 16 views");
  // The range leaves out both multiples of kViewIdsPerPlayer. If that were 1000, actor 2 could use
  // 2001 to 2999, so three views could start at 2997 but not at 2998. The 64-bit sum keeps a huge
  // firstViewId from wrapping round into the range.
  const int64_t lo = int64_t(sender.actor) * kViewIdsPerPlayer + 1;
  const int64_t hi = int64_t(sender.actor + 1) * kViewIdsPerPlayer;
  if (o.firstViewId < lo || int64_t(o.firstViewId) + o.viewCount > hi)
    return Verdict::No(RefusalCode::BadObject, "view ids outside the sender's range");
  // Every id is tested, not just the first, because Room's index holds one object per view id and
  // AddObject would overwrite an entry in use.
  for (int i = 0; i < o.viewCount; ++i)
    if (room.ObjectOfView(o.firstViewId + i))
      return Verdict::No(RefusalCode::BadObject, "a view id already in use");
  for (float f : o.pos)
    if (!std::isfinite(f)) return Verdict::No(RefusalCode::BadObject, "a position not finite");
  for (float f : o.rot)
    if (!std::isfinite(f)) return Verdict::No(RefusalCode::BadObject, "a rotation not finite");
  // Room objects have passed the same tests as cars up to here, so their view ids also come from
  // the master's own range.
  if (roomObject) {
    if (sender.actor != room.master)
      return Verdict::No(RefusalCode::NotMaster, "only the master makes room objects");
    if (o.prefab != HelperOf(room.mode))
      return Verdict::No(RefusalCode::BadObject,
                         "'" + o.prefab + "' is no room object of this room's mode");
    return Verdict::Ok();
  }
  if (!catalogue_.cars.count(o.prefab))
    return Verdict::No(RefusalCode::BadObject, "'" + o.prefab + "' is none of the game's cars");
  // A carView of 0 means that the player has no car.
  if (sender.carView != 0)
    return Verdict::No(RefusalCode::BadObject, "a player drives one car at a time");
  return Verdict::Ok();
}

// Looks for a live object first, then a scene view. An id that is neither is late, as when two
// destroys of one object cross. The removal itself is not done here.
Verdict Referee::CheckDestroy(const Room& room, const RoomPlayer& sender, int viewId) {
  if (const RoomObject* o = room.ObjectOfView(viewId)) {
    if (o->owner == dm::net::kRoomActor) {
      if (sender.actor != room.master)
        return Verdict::No(RefusalCode::NotMaster, "only the master destroys room objects");
      return Verdict::Ok();
    }
    if (o->owner != sender.actor)
      return Verdict::No(RefusalCode::NotOwner, "a player destroys only its own objects");
    return Verdict::Ok();
  }
  if (dm::net::Client::IsSceneViewId(viewId)) {
    // The master test precedes the lookup, so another player is refused even if the scene view is
    // already gone.
    if (sender.actor != room.master)
      return Verdict::No(RefusalCode::NotMaster, "only the master destroys scene views");
    if (room.SceneViewDestroyed(viewId)) return Verdict::Late("the scene view is gone already");
    return Verdict::Ok();
  }
  return Verdict::Late("no object has view " + std::to_string(viewId));
}

// First come the tests shared by all calls, then one branch per call name, which checks the view,
// the target and the arguments, and the sender where the call restricts it. The room and the
// sender are not const because some branches record what they accept.
Verdict Referee::CheckCall(Room& room, RoomPlayer& sender, int viewId, const std::string& name,
                           RpcTarget target, int targetActor, const Args& args, TokenBucket& chat,
                           double now) {
  const RoomObject* obj = room.ObjectOfView(viewId);
  // From here on a null obj means a live scene view, since the next two tests turn away everything
  // else.
  const bool sceneView = !obj && dm::net::Client::IsSceneViewId(viewId);
  if (!obj && !sceneView) return Verdict::Late("no object has view " + std::to_string(viewId));
  if (sceneView && room.SceneViewDestroyed(viewId)) return Verdict::Late("the scene view is gone");
  if (target == RpcTarget::Player && !room.Find(targetActor))
    return Verdict::Late("no player " + std::to_string(targetActor));
  if (!AllUtf8(args)) return Verdict::No(RefusalCode::BadArguments, "text that is not UTF-8");

  const bool isMaster = sender.actor == room.master;
  auto notMaster = [&] { return Verdict::No(RefusalCode::NotMaster, name + " is the master's"); };
  auto badArgs = [&](const char* why) {
    return Verdict::No(RefusalCode::BadArguments, name + ": " + why);
  };
  auto badTarget = [&] {
    return Verdict::No(RefusalCode::BadTarget, name + " to the wrong target");
  };
  // Requires the room's current mode as well as the right prefab and the room as owner, so a car
  // never passes as a helper.
  auto onHelper = [&](RoomMode mode) {
    return obj && obj->owner == dm::net::kRoomActor && obj->prefab == HelperOf(mode) &&
           room.mode == mode;
  };
  auto wrongView = [&] {
    return Verdict::No(RefusalCode::BadTarget, name + " on a view that does not take it");
  };
  // An empty id passes as "nobody". Other ids are looked up in everUserIds, not among the current
  // players. The value must already be known to be a string.
  auto knownUser = [&](const Value& v) {
    const std::string id = Str(v);
    return id.empty() || room.everUserIds.count(id) > 0;
  };

  if (name == "StartRace" || name == "StartDerbyClassic") {
    const bool race = name == "StartRace";
    if (!onHelper(race ? RoomMode::Race : RoomMode::Derby)) return wrongView();
    // A derby that is not classic has the same helper object, so the mode test alone would let
    // this call through.
    if (!race && !room.classicDerby) return wrongView();
    if (!isMaster) return notMaster();
    if (target != RpcTarget::AllViaServer) return badTarget();
    if (!args.empty()) return badArgs("takes no arguments");
    // One start a room: a master who took over a started match does not start it again.
    if (room.started) return Verdict::Late("the match has started already");
    room.started = true;
    return Verdict::Ok();
  }
  if (name == "ChangeManagerValues") {
    if (!onHelper(RoomMode::Derby)) return wrongView();
    if (!isMaster) return notMaster();
    if (target != RpcTarget::Player && target != RpcTarget::AllViaServer) return badTarget();
    if (!ArgsAre(args, {kStr, kStr, kStr})) return badArgs("takes three user ids");
    // Each id is judged alone, so empty and repeated ids pass.
    for (auto& a : args)
      if (!knownUser(a)) return badArgs("names a user who was never in the room");
    return Verdict::Ok();
  }
  if (name == "AddPointToPlayer") {
    if (!onHelper(RoomMode::Derby)) return wrongView();
    if (target != RpcTarget::MasterClient) return badTarget();
    if (!ArgsAre(args, {kStr, kStr})) return badArgs("takes the killer's and the victim's ids");
    if (Str(args[1]) != sender.userId) return badArgs("the victim must be its sender");
    const std::string killer = Str(args[0]);
    // The killer may be empty, through knownUser, but may not be the sender.
    if (killer == sender.userId || !knownUser(args[0]))
      return badArgs("the killer must be another player of the room, or none");
    // The first report sets wreckCredited and later ones are refused until an RPCRepair clears it.
    // Without the flag one wreck could earn any number of points.
    if (sender.carView == 0 || sender.wreckCredited)
      return badArgs("a kill is reported once per wreck of the sender's own car");
    sender.wreckCredited = true;
    return Verdict::Ok();
  }
  if (name == "RPCWreck" || name == "RPCRepair") {
    if (!obj || !obj->isCar) return wrongView();
    if (obj->owner != sender.actor)
      return Verdict::No(RefusalCode::NotOwner, name + " comes from the car's owner");
    if (target != RpcTarget::Others) return badTarget();
    if (name == "RPCWreck") {
      // ArgsAre must stay first: it guarantees that args[1] exists and is a string.
      if (!ArgsAre(args, {kStr, kStr}) || !Str(args[1]).empty())
        return badArgs("takes the car's name and an empty text");
    } else {
      if (!ArgsAre(args, {kStr})) return badArgs("takes the car's name");
      sender.wreckCredited = false;
    }
    if (Str(args[0]).size() > 256) return badArgs("a car name that long");
    return Verdict::Ok();
  }
  if (name == "UpdateDetachables") {
    if (!obj || !obj->isCar) return wrongView();
    if (target != RpcTarget::Player) return badTarget();
    if (!ArgsAre(args, {kFloats})) return badArgs("takes one array of strengths");
    const auto& a = std::get<dm::net::FloatArray>(args[0]);
    // The size is tested before the finite scan, so at most 256 values are walked.
    if (a.size() > kMaxStrengths) return badArgs("more strengths than a car has parts");
    if (!dm::net::wire::IsFinite(args[0])) return badArgs("a strength is not finite");
    return Verdict::Ok();
  }
  if (name == "RPCChat") {
    if (!sceneView) return wrongView();
    if (target != RpcTarget::AllBuffered) return badTarget();
    if (!ArgsAre(args, {kStr, kStr})) return badArgs("takes a nickname and a text");
    if (Str(args[0]) != sender.nickname) return badArgs("the nickname must be the sender's");
    if (Str(args[1]).size() > dm::net::kMaxChatTextBytes) return badArgs("a line that long");
    // Taken last, so a line refused for another reason uses up no token.
    if (!chat.Take(now)) return Verdict::No(RefusalCode::RateLimited, "chat lines too fast");
    return Verdict::Ok();
  }
  if (name == "RPCSetLiveTime") {
    if (!onHelper(RoomMode::FreeRide)) return wrongView();
    if (!isMaster) return notMaster();
    if (target != RpcTarget::AllViaServer) return badTarget();
    if (!ArgsAre(args, {kFloat})) return badArgs("takes one float");
    float t = std::get<float>(args[0]);
    // NaN compares false with both bounds, hence the separate isfinite test. Both 0 and 360 pass.
    if (!std::isfinite(t) || t < 0 || t > kCoinLife) return badArgs("a life of 0 to 360 seconds");
    return Verdict::Ok();
  }
  if (name == "RPCCollectCoin") {
    if (!onHelper(RoomMode::FreeRide)) return wrongView();
    if (target != RpcTarget::AllViaServer) return badTarget();
    if (!ArgsAre(args, {kInt})) return badArgs("takes the collecting car's view id");
    const int carView = std::get<int32_t>(args[0]);
    const RoomObject* car = room.ObjectOfView(carView);
    // The car must be named by its first view id: one with views 2001 to 2003 is accepted as 2001
    // and not as 2002.
    if (!car || !car->isCar || car->owner != sender.actor || car->firstViewId != carView)
      return badArgs("names a car that is not the sender's own");
    // Two cars on one coin, or a claim that crossed the coin's collection on its way here: the
    // first claim is the collection, every later one came too late and pays nothing.
    RoomObject* coin = room.ObjectOfView(viewId);
    // coin cannot be null, because onHelper has already found an object under this view.
    if (coin->collected) return Verdict::Late("the coin has been collected");
    coin->collected = true;
    return Verdict::Ok();
  }
  // Reached only while the view still exists; an unknown name sent to a vanished view is answered
  // as late instead.
  return Verdict::No(RefusalCode::UnknownCall, "no call '" + name + "' in this game");
}

// The caller has already scanned the values and passes the result in finite. A vanished view is
// reported before ownership or values are judged, so a stream that crossed a destroy does not
// count against its sender.
Verdict Referee::CheckStream(const Room& room, const RoomPlayer& sender, int viewId, bool finite) {
  int controller = room.Controller(viewId);
  if (controller < 0) return Verdict::Late("no view " + std::to_string(viewId));
  if (controller != sender.actor)
    return Verdict::No(RefusalCode::NotOwner, "a view streams from its controller only");
  if (!finite) return Verdict::No(RefusalCode::BadArguments, "a stream value is not finite");
  return Verdict::Ok();
}

}  // namespace rooms
