// The service as referee: every room the wizard can make is taken and nothing else; every
// rule against a hostile client, whose message is refused, told to it and kept from everyone
// else, while the same message from the player allowed to send it goes through.
#include "server/referee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/server/rooms_harness.h"

namespace {

using namespace roomstest;
using net::RefusalCode;
using net::RpcTarget;
using rooms::RoomMode;

// Both NaN < 0 and NaN > 360 are false, so a plain range check lets it through; the tests use it
// to show that values are also checked for being finite.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---------------------------------------------------------------------------------------------
// Rooms

// What the wizard's counters can hold: players 2-8; a race's laps 1-8 with its bank; a derby
// or free-ride room with whatever laps and bank the counters last held (the laps of a map
// chosen before, or of a race made earlier).
TEST(RefereeRooms, EveryRoomTheWizardCanMakeIsTaken) {
  const auto& cat = Catalogue();
  rooms::Referee ref(cat);
  // With an empty map list the loops below would run zero times and prove nothing, so these checks
  // stop the test first.
  ASSERT_FALSE(cat.raceMaps.empty());
  ASSERT_FALSE(cat.derbyMaps.empty());
  ASSERT_FALSE(cat.freeRideMap.empty());
  int taken = 0;
  for (int players = 2; players <= 8; ++players)
    for (int derbyMode = 0; derbyMode <= 1; ++derbyMode) {
      // The index and the map name travel as separate properties and have to agree, so both are
      // taken from the same place in the catalogue.
      for (int race = 0; race < static_cast<int>(cat.raceMaps.size()); ++race)
        for (int laps = 1; laps <= 8; ++laps) {
          RoomMode mode;
          // A race's bank follows from its size: players * laps * 100, so 4 players over 3 laps
          // give 1200. Any change to that formula has to be made here and in the referee together.
          auto v = ref.CheckNewRoom(
              "Room1", players, true, true,
              RoomProps("RACE", cat.raceMaps[race], race, laps, players * laps * 100, derbyMode),
              &mode);
          EXPECT_TRUE(v.ok()) << v.why;
          EXPECT_EQ(mode, RoomMode::Race);
          ++taken;
        }
      // Outside a race the bank need not fit the room: with 2 players, 3 laps and bankPlayers 8 it
      // is 2400, and it is still taken. Zero laps, refused for a race, are allowed here too.
      for (int laps = 0; laps <= 8; ++laps)
        for (int bankPlayers : {players, 4, 8}) {
          for (int race = 0; race < static_cast<int>(cat.derbyMaps.size()); ++race) {
            RoomMode mode;
            auto v = ref.CheckNewRoom("Room2", players, true, true,
                                      RoomProps("DERBY", cat.derbyMaps[race], race, laps,
                                                bankPlayers * laps * 100, derbyMode),
                                      &mode);
            EXPECT_TRUE(v.ok()) << v.why;
            EXPECT_EQ(mode, RoomMode::Derby);
          }
          // A free ride has a single map, and the property that holds the map index elsewhere
          // carries the zone, 0 to 3.
          for (int zone = 0; zone < 4; ++zone) {
            RoomMode mode;
            auto v = ref.CheckNewRoom(
                "Room3", players, true, true,
                RoomProps("FREE", cat.freeRideMap, zone, laps, bankPlayers * laps * 100, derbyMode),
                &mode);
            EXPECT_TRUE(v.ok()) << v.why;
            EXPECT_EQ(mode, RoomMode::FreeRide);
          }
          // Counts one for the derby block and one for the free-ride block, however many maps or
          // zones they ran through. The total is only compared with 0.
          taken += 2;
        }
    }
  EXPECT_GT(taken, 0);
  // The wizard's own edge: eight players, eight laps.
  RoomMode mode;
  // The bank of 6400 is right here because 8 * 8 * 100 gives it; the next test sends the same 6400
  // with 4 players and 3 laps, where 1200 is due, and it is refused.
  EXPECT_TRUE(ref.CheckNewRoom("Room9", 8, true, true,
                               RoomProps("RACE", cat.raceMaps[0], 0, 8, 6400), &mode)
                  .ok());
}

// Each case starts from a room that would be taken, such as 4 players, 3 laps and 1200, and spoils
// one thing. Where laps or players are out of range the bank still fits them (9 laps: 4 * 9 * 100
// = 3600), so the refusal cannot be put down to the bank.
TEST(RefereeRooms, NothingElseIsTaken) {
  const auto& cat = Catalogue();
  rooms::Referee ref(cat);
  // The first argument is ignored: the player count is no property and reaches the referee through
  // Case::players. The bank is passed as given, not worked out, so that a wrong one can be sent.
  auto race = [&](int, int laps, int bank) {
    return RoomProps("RACE", cat.raceMaps[0], 0, laps, bank);
  };
  // A real map under the wrong index is the sharper case; a catalogue with one race map falls back
  // on a name made up for the test.
  std::string otherRaceMap = cat.raceMaps.size() > 1 ? cat.raceMaps[1] : "Nowhere";
  net::Properties extra = race(4, 3, 1200);
  extra["Gold"] = 100;
  net::Properties missing = race(4, 3, 1200);
  missing.erase("Bank");
  net::Properties floatRace = race(4, 3, 1200);
  // Equal in value to the integer 0 that a race room carries, so only a check of the type can
  // refuse it.
  floatRace["Race"] = 0.0f;
  net::Properties intMap = race(4, 3, 1200);
  intMap["Map"] = 3;
  struct Case {
    const char* what;
    int players;
    bool visible, open;
    net::Properties props;
  } cases[] = {
      {"a forged bank", 4, true, true, race(4, 3, 6400)},
      {"no laps", 4, true, true, race(4, 0, 0)},
      {"nine laps", 4, true, true, race(4, 9, 3600)},
      {"one player", 1, true, true, race(1, 3, 300)},
      {"nine players", 9, true, true, race(9, 3, 2700)},
      {"a mode the game has not", 4, true, true, RoomProps("CTF", cat.raceMaps[0], 0, 3, 1200)},
      {"a mode in the wrong case", 4, true, true, RoomProps("race", cat.raceMaps[0], 0, 3, 1200)},
      {"a map that is not the index's", 4, true, true, RoomProps("RACE", otherRaceMap, 0, 3, 1200)},
      {"a race index below 0", 4, true, true, RoomProps("RACE", cat.raceMaps[0], -1, 3, 1200)},
      {"a race index past the maps", 4, true, true,
       RoomProps("RACE", cat.raceMaps[0], static_cast<int>(cat.raceMaps.size()), 3, 1200)},
      {"a derby index past the arenas", 4, true, true,
       RoomProps("DERBY", cat.derbyMaps[0], static_cast<int>(cat.derbyMaps.size()), 0, 0)},
      {"a derby on a race map", 4, true, true, RoomProps("DERBY", cat.raceMaps[0], 0, 0, 0)},
      {"a free ride on another map", 4, true, true,
       RoomProps("FREE", "Freeride_Industrial", 0, 0, 0)},
      {"a free-ride zone below 0", 4, true, true, RoomProps("FREE", cat.freeRideMap, -1, 0, 0)},
      {"a derby variant 2", 4, true, true, RoomProps("DERBY", cat.derbyMaps[0], 0, 0, 0, 2)},
      {"a room made hidden", 4, false, true, race(4, 3, 1200)},
      {"a room made closed", 4, true, false, race(4, 3, 1200)},
      {"a seventh property", 4, true, true, extra},
      {"a missing property", 4, true, true, missing},
      {"a float index", 4, true, true, floatRace},
      {"a number for a map", 4, true, true, intMap},
  };
  for (auto& c : cases) {
    RoomMode mode;
    auto v = ref.CheckNewRoom("Room1", c.players, c.visible, c.open, c.props, &mode);
    // Compares the kind itself and not just ok(), so a verdict of some other kind than Refuse
    // would fail the case as well.
    EXPECT_EQ(v.kind, rooms::Verdict::Kind::Refuse) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// A room with an honest master, an honest player and a hostile raw client, each with a car.

std::string Rpc(int view, const std::string& name, RpcTarget target, int actor,
                const net::Args& args) {
  // Builds the bytes by hand, so a test can send what the ordinary client might not. The fields
  // must be written in the order the service reads them. The actor matters for RpcTarget::Player;
  // calls to other targets pass 0.
  return wire::Writer(Msg::Rpc)
      .Int(view)
      .Str(name)
      .Int(static_cast<int>(target))
      .Int(actor)
      .Values(args)
      .Take();
}
// The target is the actor number whose properties are to change, which need not be the sender's:
// naming another player is how the ownership rule is tested.
std::string SetProps(int target, const net::Properties& p) {
  return wire::Writer(Msg::SetPlayerProps).Int(target).Props(p).Take();
}
// Describes an object with its first view id, on the spot (x, 0, 0) and without rotation. Only x
// can be chosen, which is enough to send a position that is not finite.
std::string Inst(int first, const std::string& prefab, bool roomObject, float x = 0) {
  float pos[3] = {x, 0, 0}, rot[4] = {0, 0, 0, 1};
  return wire::Writer(Msg::Instantiate)
      .Int(first)
      .Int(1)
      .Str(prefab)
      .Bool(roomObject)
      .Floats(pos, 3)
      .Floats(rot, 4)
      .Take();
}
// Gives the bytes only. The caller must also send them on the stream channel, by passing true to
// RawPeer::Send or ExpectRefused, or the service calls them malformed.
std::string Stream(int view, int seq, const std::vector<net::Value>& v) {
  return wire::Writer(Msg::Stream).Int(view).Int(seq).Values(v).Take();
}

// The harness's quick settings with only the number of refusals a client may collect replaced.
rooms::ServerConfig Strikes(int maxStrikes) {
  rooms::ServerConfig c = Harness::QuickConfig();
  c.maxStrikes = maxStrikes;
  return c;
}

// Sets up one room and three cars for a test. Joining in a fixed order makes the master actor 1,
// the honest player 2 and the raw client 3, and the tests write these numbers out in targets and
// expected lines. Mark notes how much the honest pair has heard and ExpectRefused checks that
// nothing was added, so after each message that is let through a test has to call Mark before it
// expects another refusal.
class Arena {
 public:
  // Tables of hostile messages run in one room, so the hostile client is sent away only after
  // many more refusals than usual, unless a test says otherwise.
  explicit Arena(const net::RoomOptions& options, int maxStrikes = 100) : h(Strikes(maxStrikes)) {
    // The pointers are used for the whole test, also after a later h.Add, so the harness must not
    // move its peers when it takes on a new one.
    master = &h.Add("Master", "AA");
    honest = &h.Add("Honest", "BB");
    EXPECT_TRUE((*master)->JoinOrCreateRoom("Arena", options));
    EXPECT_TRUE(h.PumpUntil([&] { return (*master)->InRoom(); }));
    EXPECT_TRUE((*honest)->JoinRoom("Arena"));
    // Waiting for each join to finish before the next begins is what fixes the actor numbers.
    EXPECT_TRUE(h.PumpUntil([&] { return (*honest)->InRoom(); }));
    x = &h.AddRaw("Hostile", "CC");
    h.RawJoin(*x, "Arena");
    EXPECT_EQ(x->actor, 3);
    // The cars come after all three joins because Spawn waits for the raw client to hear of each
    // object, which it can do only once it is in the room.
    masterCar = Spawn(*master, "Bolt", false);
    honestCar = Spawn(*honest, "Rook", false);
    // The room object has to match the mode: the service refuses the helper of another mode even
    // from the master.
    std::string mode = net::GetString(options.props, "Mode");
    helper = Spawn(*master,
                   mode == "RACE"    ? "RaceHelper"
                   : mode == "DERBY" ? "DerbyHelper"
                                     : "CoinOnline",
                   true);
    // Each player has a block of kViewIdsPerPlayer view ids that starts at its actor number times
    // the block size. The raw client has no allocator, so the id is worked out by hand, inside the
    // block of actor 3.
    xCar = 3 * net::kViewIdsPerPlayer + 1;
    x->Send(Inst(xCar, "Vexa", false));
    EXPECT_TRUE(h.PumpUntil([&] { return (*honest)->ObjectOfView(xCar) != nullptr; }));
    // Lets the last of the set-up traffic arrive before the mark is taken; a late spawn line would
    // otherwise look like a leak from the first hostile message.
    h.Settle(0.03);
    Mark();
  }
  // Makes an object through the ordinary client and returns its view id. The wait is for one more
  // Instantiated at the raw client than the spawns counted so far, so the object is known in the
  // room before the test goes on.
  int Spawn(Harness::Peer& p, const std::string& prefab, bool roomObject) {
    net::ObjectInfo o;
    o.firstViewId = p->AllocateViewIds(1);
    o.prefab = prefab;
    // A room object belongs to the room and not to the player who sent it, which is why the tests
    // on the helper expect NotMaster where those on a car expect NotOwner.
    o.owner = roomObject ? net::kRoomActor : p->LocalActor();
    EXPECT_TRUE(p->SendInstantiate(o));
    EXPECT_TRUE(h.PumpUntil([&] { return x->Count(Msg::Instantiated) >= spawnsSeen + 1; }));
    ++spawnsSeen;
    return o.firstViewId;
  }
  // What the honest players have heard so far.
  void Mark() {
    // Only the lengths are kept. The logs just grow, so an equal length later means that nothing
    // was added.
    masterLines = master->rec.lines.size();
    honestLines = honest->rec.lines.size();
    masterStreams = master->rec.streams.size();
    honestStreams = honest->rec.streams.size();
  }
  // The hostile message is refused with this code, and nobody else heard anything of it.
  void ExpectRefused(const std::string& bytes, RefusalCode code, bool stream = false) {
    // The count is taken before sending, so an older refusal cannot be mistaken for the answer.
    // Refusals() lists those that count against the sender; one that does not count needs
    // Refusals(false), and waiting for it here would run out of time.
    size_t before = x->Refusals().size();
    x->Send(bytes, stream);
    ASSERT_TRUE(h.PumpUntil([&] { return x->Refusals().size() > before; })) << "no refusal came";
    EXPECT_EQ(x->Refusals().back(), code);
    // The refusal may reach the sender before a wrongly relayed copy reaches the others, so they
    // get a moment more before their logs are compared.
    h.Settle(0.03);
    ExpectNothingNew();
  }
  void ExpectNothingNew() {
    // The text after << is evaluated only when the check fails. The log is then longer than at the
    // mark, so back() has a line to return.
    EXPECT_EQ(master->rec.lines.size(), masterLines) << master->rec.lines.back();
    EXPECT_EQ(honest->rec.lines.size(), honestLines) << honest->rec.lines.back();
    EXPECT_EQ(master->rec.streams.size(), masterStreams);
    EXPECT_EQ(honest->rec.streams.size(), honestStreams);
  }
  // The allowed sender's message reaches the one who should hear it.
  void ExpectHeard(Harness::Peer& who, const std::string& line) {
    // Searches everything the peer has heard since the start, so a line that came earlier passes
    // at once. To show that something came a second time, or did not, the tests use CountPrefix.
    EXPECT_TRUE(h.PumpUntil([&] { return who.rec.Has(line); })) << line;
  }

  // Owns the three peers that the pointers below refer to.
  Harness h;
  Harness::Peer* master = nullptr;
  Harness::Peer* honest = nullptr;
  RawPeer* x = nullptr;
  // View ids of the objects made in the constructor, which the tests aim their messages at.
  // spawnsSeen counts the objects made through Spawn and leaves out the hostile car.
  int masterCar = 0, honestCar = 0, helper = 0, xCar = 0, spawnsSeen = 0;
  size_t masterLines = 0, honestLines = 0, masterStreams = 0, honestStreams = 0;
};

// Four players and derby variant 0. Variant 1 is the deathmatch, where StartDerbyClassic is
// refused.
net::RoomOptions ClassicDerby() {
  return DerbyRoom(4, 0);
}

TEST(RefereeCalls, StartRaceComesFromTheMasterOnTheHelperOnce) {
  Arena a(RaceRoom(4, 3));
  a.ExpectRefused(Rpc(a.helper, "StartRace", RpcTarget::AllViaServer, 0, {}),
                  RefusalCode::NotMaster);
  // The sender is not the master here either, yet the answer is BadTarget: the kind of object is
  // judged before the sender's role.
  a.ExpectRefused(Rpc(a.xCar, "StartRace", RpcTarget::AllViaServer, 0, {}), RefusalCode::BadTarget);
  ASSERT_TRUE((*a.master)->SendRpc(a.helper, "StartRace", RpcTarget::AllViaServer, 0, {}));
  // The number after the call's name is the sender's actor, 1 for the master. AllViaServer brings
  // the call back to its sender too, so the master hears its own start.
  a.ExpectHeard(*a.honest, "rpc:StartRace:1");
  a.ExpectHeard(*a.master, "rpc:StartRace:1");
  // A second start (a new master who never sent one, a refilled room) is not relayed.
  ASSERT_TRUE((*a.master)->SendRpc(a.helper, "StartRace", RpcTarget::AllViaServer, 0, {}));
  // There is no event to wait for when nothing should come, so a wrongly relayed second start is
  // given time to show up before the count.
  a.h.Settle(0.05);
  EXPECT_EQ(a.honest->rec.CountPrefix("rpc:StartRace"), 1);
  ASSERT_FALSE(a.master->rec.refusals.empty());
  EXPECT_FALSE(a.master->rec.refusals.back().counted) << "it came too late, it broke nothing";
}

TEST(RefereeCalls, StartDerbyClassicIsTheMastersInAClassicDerbyOnly) {
  {
    // Each block has an Arena of its own, and thus its own service and room; the first is gone
    // before the second is built.
    Arena a(ClassicDerby());
    a.ExpectRefused(Rpc(a.helper, "StartDerbyClassic", RpcTarget::AllViaServer, 0, {}),
                    RefusalCode::NotMaster);
    ASSERT_TRUE(
        (*a.master)->SendRpc(a.helper, "StartDerbyClassic", RpcTarget::AllViaServer, 0, {}));
    a.ExpectHeard(*a.honest, "rpc:StartDerbyClassic:1");
  }
  {
    Arena a(DerbyRoom(4, 1));  // a deathmatch starts without it
    ASSERT_TRUE(
        (*a.master)->SendRpc(a.helper, "StartDerbyClassic", RpcTarget::AllViaServer, 0, {}));
    // SendRpc returned true for a call that this mode does not take: the client sends it, and the
    // refusal comes from the service.
    ASSERT_TRUE(a.h.PumpUntil([&] { return !a.master->rec.refusals.empty(); }));
    EXPECT_EQ(a.master->rec.refusals.back().code, RefusalCode::BadTarget);
    EXPECT_EQ(a.honest->rec.CountPrefix("rpc:"), 0);
  }
}

TEST(RefereeCalls, TheKillLedgerIsTheMasters) {
  Arena a(ClassicDerby());
  // The ids are those of players in the room, so the sender's role is the only thing wrong.
  a.ExpectRefused(
      Rpc(a.helper, "ChangeManagerValues", RpcTarget::AllViaServer, 0, {"CC", "CC", ""}),
      RefusalCode::NotMaster);
  // The players here are AA, BB and CC. Being the master does not lift the check on the arguments,
  // and 77 belongs to nobody.
  ASSERT_TRUE((*a.master)->SendRpc(a.helper, "ChangeManagerValues", RpcTarget::AllViaServer, 0,
                                   {"77", "AA", ""}));
  ASSERT_TRUE(a.h.PumpUntil([&] { return !a.master->rec.refusals.empty(); }));
  EXPECT_EQ(a.master->rec.refusals.back().code, RefusalCode::BadArguments) << "a stranger's id";
  // Ids of players who were in the room count, also after they left.
  ASSERT_TRUE((*a.master)->SendRpc(a.helper, "ChangeManagerValues", RpcTarget::Player, 2,
                                   {"CC", "AA", "BB"}));
  a.ExpectHeard(*a.honest, "rpc:ChangeManagerValues:1:\"CC\":\"AA\":\"BB\"");

  // Kills: the victim reports its own wreck, once per wreck, to the master.
  a.Mark();
  a.ExpectRefused(Rpc(a.helper, "AddPointToPlayer", RpcTarget::MasterClient, 0, {"CC", "BB"}),
                  RefusalCode::BadArguments);  // someone else's death
  a.ExpectRefused(Rpc(a.helper, "AddPointToPlayer", RpcTarget::MasterClient, 0, {"CC", "CC"}),
                  RefusalCode::BadArguments);  // killed by itself
  a.ExpectRefused(Rpc(a.helper, "AddPointToPlayer", RpcTarget::AllViaServer, 0, {"BB", "CC"}),
                  RefusalCode::BadTarget);
  // The second id is the victim and must be the sender's own, so CC may report that BB wrecked it
  // but not the reverse.
  a.x->Send(Rpc(a.helper, "AddPointToPlayer", RpcTarget::MasterClient, 0, {"BB", "CC"}));
  a.ExpectHeard(*a.master, "rpc:AddPointToPlayer:3:\"BB\":\"CC\"");
  EXPECT_EQ(a.honest->rec.CountPrefix("rpc:AddPointToPlayer"), 0) << "to the master only";
  a.Mark();
  // Word for word the message that was just accepted. What changed is the state kept by the
  // service: CC's car already counts as wrecked.
  a.ExpectRefused(Rpc(a.helper, "AddPointToPlayer", RpcTarget::MasterClient, 0, {"BB", "CC"}),
                  RefusalCode::BadArguments);  // the same wreck again
  // A repair makes the car wreckable again.
  a.x->Send(Rpc(a.xCar, "RPCRepair", RpcTarget::Others, 0, {"Vexa300001"}));
  a.ExpectHeard(*a.honest, "rpc:RPCRepair:3:\"Vexa300001\"");
  a.x->Send(Rpc(a.helper, "AddPointToPlayer", RpcTarget::MasterClient, 0, {"", "CC"}));
  // Two reports in all, the one before the repair and the one after it; the refused ones in
  // between add nothing.
  EXPECT_TRUE(
      a.h.PumpUntil([&] { return a.master->rec.CountPrefix("rpc:AddPointToPlayer") == 2; }));
  // And the master may keep everyone's kills in a derby.
  ASSERT_TRUE((*a.master)->SetPlayerProperties(2, {{"KILLS", 1}}));
  a.ExpectHeard(*a.honest, "props:2:KILLS=1");
}

TEST(RefereeCalls, WreckAndRepairComeFromTheCarsOwner) {
  Arena a(ClassicDerby());
  // The arguments are the ones the honest player sends with success further down, so the refusal
  // rests on who owns the car.
  a.ExpectRefused(Rpc(a.honestCar, "RPCWreck", RpcTarget::Others, 0, {"Rook200001", ""}),
                  RefusalCode::NotOwner);
  a.ExpectRefused(Rpc(a.honestCar, "RPCRepair", RpcTarget::Others, 0, {"Rook200001"}),
                  RefusalCode::NotOwner);
  // Its own car this time, but "boom" is not the id of anyone in the room.
  a.ExpectRefused(Rpc(a.xCar, "RPCWreck", RpcTarget::Others, 0, {"Vexa300001", "boom"}),
                  RefusalCode::BadArguments);
  a.ExpectRefused(Rpc(a.xCar, "RPCWreck", RpcTarget::AllViaServer, 0, {"Vexa300001", ""}),
                  RefusalCode::BadTarget);
  ASSERT_TRUE(
      (*a.honest)->SendRpc(a.honestCar, "RPCWreck", RpcTarget::Others, 0, {"Rook200001", ""}));
  a.ExpectHeard(*a.master, "rpc:RPCWreck:2:\"Rook200001\":\"\"");
  EXPECT_EQ(a.honest->rec.CountPrefix("rpc:RPCWreck"), 0) << "the others only";
}

TEST(RefereeCalls, TheCoinsLifeIsTheMastersAndAtMost360Seconds) {
  Arena a(FreeRoom(4));
  a.ExpectRefused(Rpc(a.helper, "RPCSetLiveTime", RpcTarget::AllViaServer, 0, {360.0f}),
                  RefusalCode::NotMaster);
  // One value above the limit, one below zero, and NaN, which is neither. The master sends them,
  // so it is the value that is refused and not the sender.
  for (float bad : {400.0f, -1.0f, kNaN}) {
    ASSERT_TRUE(
        (*a.master)->SendRpc(a.helper, "RPCSetLiveTime", RpcTarget::AllViaServer, 0, {bad}));
    size_t before = a.master->rec.refusals.size();
    ASSERT_TRUE(a.h.PumpUntil([&] { return a.master->rec.refusals.size() > before; })) << bad;
    EXPECT_EQ(a.master->rec.refusals.back().code, RefusalCode::BadArguments);
  }
  ASSERT_TRUE(
      (*a.master)->SendRpc(a.helper, "RPCSetLiveTime", RpcTarget::AllViaServer, 0, {360.0f}));
  a.ExpectHeard(*a.honest, "rpc:RPCSetLiveTime:1:360f");
  // The count is 1 after four calls by the master, which shows that none of the three bad values
  // was relayed.
  EXPECT_EQ(a.honest->rec.CountPrefix("rpc:RPCSetLiveTime"), 1);
}

// A coin is collected once: by a claim naming the claimer's own car, the first of its claims
// only; a claim that comes after (another car on the same coin, a message that crossed the
// coin's collection) goes nowhere and is not held against its honest sender.
TEST(RefereeCalls, TheCoinIsCollectedOnceByTheFirstClaimForTheClaimersOwnCar) {
  Arena a(FreeRoom(4));
  // The cast settles the type that goes on the wire: the car's id has to be an integer, and the
  // same number sent as a float is refused below.
  auto claim = [](int coin, int car, RpcTarget target = RpcTarget::AllViaServer) {
    return Rpc(coin, "RPCCollectCoin", target, 0, {int32_t(car)});
  };
  // Bad arguments and bad targets are kept apart by the code expected. All eight cases run before
  // the first good claim, so they also show that a refused claim does not use up the coin.
  struct Case {
    const char* what;
    std::string bytes;
    RefusalCode code;
  } cases[] = {
      {"another player's car", claim(a.helper, a.honestCar), RefusalCode::BadArguments},
      {"the coin as the car", claim(a.helper, a.helper), RefusalCode::BadArguments},
      {"a car that is not there", claim(a.helper, a.xCar + 5), RefusalCode::BadArguments},
      {"no car at all", Rpc(a.helper, "RPCCollectCoin", RpcTarget::AllViaServer, 0, {}),
       RefusalCode::BadArguments},
      {"the car as a float",
       Rpc(a.helper, "RPCCollectCoin", RpcTarget::AllViaServer, 0, {float(a.xCar)}),
       RefusalCode::BadArguments},
      {"to the others only", claim(a.helper, a.xCar, RpcTarget::Others), RefusalCode::BadTarget},
      {"to the master only", claim(a.helper, a.xCar, RpcTarget::MasterClient),
       RefusalCode::BadTarget},
      {"on a car", claim(a.xCar, a.xCar), RefusalCode::BadTarget},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    a.ExpectRefused(c.bytes, c.code);
  }
  const std::string heard = "rpc:RPCCollectCoin:3:" + std::to_string(a.xCar);
  a.x->Send(claim(a.helper, a.xCar));
  a.ExpectHeard(*a.master, heard);
  a.ExpectHeard(*a.honest, heard);
  // Both honest players have heard the collection; from this mark on, not one more line may reach
  // them.
  a.Mark();
  // The honest player's car reached the same coin a moment later, and the hostile one asks
  // again: neither is a second collection.
  ASSERT_TRUE((*a.honest)->SendRpc(a.helper, "RPCCollectCoin", RpcTarget::AllViaServer, 0,
                                   {int32_t(a.honestCar)}));
  ASSERT_TRUE(a.h.PumpUntil([&] { return !a.honest->rec.refusals.empty(); }));
  // Stale and not BadArguments: the claim itself is in order, the coin is just gone.
  EXPECT_EQ(a.honest->rec.refusals.back().code, RefusalCode::Stale);
  a.x->Send(claim(a.helper, a.xCar));
  a.h.Settle(0.05);
  a.ExpectNothingNew();
  // The eight are the table's cases. The hostile client's repeated claim is the ninth message
  // refused, but it is not counted and so not in this list.
  EXPECT_EQ(a.x->Refusals().size(), 8u) << "a late claim counts against nobody";
  // The master replaces the coin; the old one takes no claim, the new one its first.
  const int coin = a.helper;
  ASSERT_TRUE((*a.master)->SendDestroy(coin));
  const int next = a.Spawn(*a.master, "CoinOnline", true);
  // Both claims come from the same honest car, the first for the destroyed coin and the second for
  // its replacement. Their relayed lines would read alike, since they do not name the coin, so the
  // counts below have to tell them apart.
  ASSERT_TRUE((*a.honest)->SendRpc(coin, "RPCCollectCoin", RpcTarget::AllViaServer, 0,
                                   {int32_t(a.honestCar)}));
  ASSERT_TRUE((*a.honest)->SendRpc(next, "RPCCollectCoin", RpcTarget::AllViaServer, 0,
                                   {int32_t(a.honestCar)}));
  a.ExpectHeard(*a.master, "rpc:RPCCollectCoin:2:" + std::to_string(a.honestCar));
  a.h.Settle(0.05);
  // One collection by the hostile car and one by the honest car. A claim let through on the old
  // coin would make it three.
  EXPECT_EQ(a.master->rec.CountPrefix("rpc:RPCCollectCoin"), 2);
  EXPECT_EQ(a.honest->rec.CountPrefix("rpc:RPCCollectCoin"), 2);
}

TEST(RefereeCalls, PartStrengthsGoToOnePlayerFiniteAndBounded) {
  Arena a(ClassicDerby());
  // An array of 300 is over the bound, though each strength in it is a fine value.
  a.ExpectRefused(
      Rpc(a.honestCar, "UpdateDetachables", RpcTarget::Player, 1, {net::FloatArray(300, 1.0f)}),
      RefusalCode::BadArguments);
  a.ExpectRefused(
      Rpc(a.honestCar, "UpdateDetachables", RpcTarget::Player, 1, {net::FloatArray{1.0f, kNaN}}),
      RefusalCode::BadArguments);
  // The strengths may go to one chosen player only, and, as the next case shows, only on a car's
  // view, not on the helper's.
  a.ExpectRefused(
      Rpc(a.honestCar, "UpdateDetachables", RpcTarget::AllViaServer, 0, {net::FloatArray{1.0f}}),
      RefusalCode::BadTarget);
  a.ExpectRefused(Rpc(a.helper, "UpdateDetachables", RpcTarget::Player, 1, {net::FloatArray{1.0f}}),
                  RefusalCode::BadTarget);
  // Anyone sends any car's strengths to a newcomer.
  a.x->Send(
      Rpc(a.honestCar, "UpdateDetachables", RpcTarget::Player, 1, {net::FloatArray{1.0f, 0.5f}}));
  a.ExpectHeard(*a.master, "rpc:UpdateDetachables:3:[1, 0.5]");
  // The honest player owns the car and still hears nothing, because the call was addressed to
  // actor 1.
  EXPECT_EQ(a.honest->rec.CountPrefix("rpc:UpdateDetachables"), 0);
}

TEST(RefereeCalls, ChatLinesAreTheSendersCappedAndPaced) {
  Arena a(RaceRoom(4, 3));
  const int chat = 9;  // the match scene's chat view
  // The name in a chat line is an argument like any other, so the service compares it with the
  // sender's own nickname.
  a.ExpectRefused(Rpc(chat, "RPCChat", RpcTarget::AllBuffered, 0, {"Master", "I am the master"}),
                  RefusalCode::BadArguments);
  // One byte past the limit, under the right name, so only the length is wrong.
  a.ExpectRefused(Rpc(chat, "RPCChat", RpcTarget::AllBuffered, 0,
                      {"Hostile", std::string(net::kMaxChatTextBytes + 1, 'x')}),
                  RefusalCode::BadArguments);
  // The bytes 0xff and 0xfe never occur in UTF-8, so this is not text at all.
  a.ExpectRefused(Rpc(chat, "RPCChat", RpcTarget::AllBuffered, 0, {"Hostile", "\xff\xfe"}),
                  RefusalCode::BadArguments);
  a.ExpectRefused(Rpc(chat, "RPCChat", RpcTarget::Others, 0, {"Hostile", "hi"}),
                  RefusalCode::BadTarget);
  a.ExpectRefused(Rpc(a.xCar, "RPCChat", RpcTarget::AllBuffered, 0, {"Hostile", "hi"}),
                  RefusalCode::BadTarget);
  // The longest line the chat's input lets through, in four-byte characters, goes.
  std::string longest;
  // The input counts characters and the service counts bytes, so the byte limit has to hold at
  // least four times kChatInputMaxChars.
  for (size_t i = 0; i < net::kChatInputMaxChars; ++i) longest += "\xf0\x9f\x9a\x97";
  ASSERT_TRUE(
      (*a.honest)->SendRpc(chat, "RPCChat", RpcTarget::AllBuffered, 0, {"Honest", longest}));
  a.ExpectHeard(*a.master, "rpc:RPCChat:2:\"Honest\":\"" + longest + "\"");
  // A flood: a burst goes, the rest is refused.
  for (int i = 0; i < 20; ++i)
    a.x->Send(Rpc(chat, "RPCChat", RpcTarget::AllBuffered, 0, {"Hostile", "spam"}));
  a.h.Settle(0.1);
  // The prefix ends in the sender's actor, 3, which leaves out the honest player's long line.
  int relayed = a.master->rec.CountPrefix("rpc:RPCChat:3");
  // A range, because the allowance grows back with time and how much of it returns during the run
  // is not fixed.
  EXPECT_GE(relayed, 5);
  EXPECT_LE(relayed, 11);
  int limited = 0;
  for (auto c : a.x->Refusals())
    if (c == RefusalCode::RateLimited) ++limited;
  // Each of the twenty is either relayed or refused, none dropped in silence: if 8 go through, 12
  // must be told RateLimited.
  EXPECT_EQ(relayed + limited, 20);
}

TEST(RefereeCalls, UnknownCallsAndCallsOnMissingViewsGoNowhere) {
  Arena a(RaceRoom(4, 3));
  // Sent on the sender's own car, which exists and belongs to it, so the name of the call is all
  // that is wrong.
  a.ExpectRefused(Rpc(a.xCar, "GiveMeCoins", RpcTarget::AllViaServer, 0, {}),
                  RefusalCode::UnknownCall);
  // A view that is gone: dropped and told, without counting against the sender.
  size_t before = a.x->Refusals(false).size();
  // An id from the block of actor 4, who is not in the room, so no object can have it.
  a.x->Send(Rpc(4 * net::kViewIdsPerPlayer + 5, "RPCRepair", RpcTarget::Others, 0, {"x"}));
  ASSERT_TRUE(a.h.PumpUntil([&] { return a.x->Refusals(false).size() > before; }));
  EXPECT_EQ(a.x->Refusals(false).back(), RefusalCode::Stale);
  a.ExpectNothingNew();
}

// ---------------------------------------------------------------------------------------------
// Properties, objects, streams, the room

TEST(RefereeState, PlayerPropertiesAreTheirOwnersOfTheGamesKeysAndTypes) {
  Arena a(RaceRoom(4, 3));
  struct Case {
    const char* what;
    int target;
    net::Properties props;
    RefusalCode code;
  } cases[] = {
      {"another's level", 2, {{"LEVEL", 99}}, RefusalCode::NotOwner},
      {"another's kills in a race", 2, {{"KILLS", 5}}, RefusalCode::NotOwner},
      {"kills below 0", 3, {{"KILLS", -1}}, RefusalCode::BadProperty},
      {"a key the game has not", 3, {{"GOLD", 100000}}, RefusalCode::BadProperty},
      {"a level as a float", 3, {{"LEVEL", 2.0f}}, RefusalCode::BadProperty},
      {"a camber as an integer", 3, {{"Camber", 1}}, RefusalCode::BadProperty},
      {"a suspension not finite", 3, {{"Suspension", kNaN}}, RefusalCode::BadProperty},
      {"premium as a number", 3, {{"X2", 1}}, RefusalCode::BadProperty},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    a.ExpectRefused(SetProps(c.target, c.props), c.code);
  }
  // Three keys of three types in one message, all the sender's own, each with the type that the
  // table showed to be required.
  a.x->Send(SetProps(3, {{"LEVEL", 4}, {"X2", true}, {"Camber", 0.5f}}));
  a.ExpectHeard(*a.honest, "props:3:LEVEL=4");
  // In a race the master keeps nobody's kills.
  ASSERT_TRUE((*a.master)->SetPlayerProperties(2, {{"KILLS", 1}}));
  ASSERT_TRUE(a.h.PumpUntil([&] { return !a.master->rec.refusals.empty(); }));
  EXPECT_EQ(a.master->rec.refusals.back().code, RefusalCode::NotOwner);
  // Properties sent with a join are held to the same rules.
  auto& late = a.h.Add("Late", "DD");
  // Set before the join, so the bad value travels with it. The room holds four and has three
  // players in it, so a lack of space cannot be the reason for the failure.
  late->SetLocalPlayerProperties({{"KILLS", -5}});
  ASSERT_TRUE(late->JoinRoom("Arena"));
  ASSERT_TRUE(a.h.PumpUntil([&] { return late.rec.joinFailures > 0; }));
  EXPECT_EQ(late.rec.joinError, net::JoinError::BadPlayer);
}

TEST(RefereeState, RoomPropertiesAreFixedAndHidingIsOneWay) {
  Arena a(RaceRoom(4, 3));
  a.ExpectRefused(wire::Writer(Msg::SetRoomProps).Props({{"Bank", 999999}}).Take(),
                  RefusalCode::RoomPropertiesFixed);
  // The first flag is visibility; Nil in the second place leaves the other one alone. A player who
  // is not the master may hide the room, but nobody can bring it back this way, as the next
  // refusal shows.
  a.x->Send(wire::Writer(Msg::SetRoomFlags).Bool(false).Nil().Take());
  a.ExpectHeard(*a.honest, "room-props:visible=false");
  a.Mark();
  a.ExpectRefused(wire::Writer(Msg::SetRoomFlags).Bool(true).Nil().Take(), RefusalCode::NotAllowed);
  // The bank the room was made with, 4 players * 3 laps * 100, and not the 999999 that was tried.
  EXPECT_EQ(net::GetInt((*a.honest)->CurrentRoom()->props, "Bank"), 1200);
}

TEST(RefereeState, ObjectsAreMadeAndDestroyedOnlyByWhoMayMakeThem) {
  Arena a(RaceRoom(4, 3));
  // Start of the id block of actor 3. The cases use different offsets into it, so an id tried in
  // one case is not what spoils the next.
  const int mine = 3 * net::kViewIdsPerPlayer;
  struct Case {
    const char* what;
    std::string bytes;
    RefusalCode code;
  } cases[] = {
      {"a template that is no car", Inst(mine + 10, "Tank", false), RefusalCode::BadObject},
      {"a second live car", Inst(mine + 11, "Bolt", false), RefusalCode::BadObject},
      {"another player's ids", Inst(2 * net::kViewIdsPerPlayer + 50, "Bolt", false),
       RefusalCode::BadObject},
      {"a scene view's id", Inst(12, "Bolt", false), RefusalCode::BadObject},
      {"an id in use", Inst(a.xCar, "Bolt", false), RefusalCode::BadObject},
      {"a room object from a player", Inst(mine + 12, "RaceHelper", true), RefusalCode::NotMaster},
      {"a car nowhere", Inst(mine + 13, "Bolt", false, kNaN), RefusalCode::BadObject},
      {"another's car destroyed", wire::Writer(Msg::Destroy).Int(a.honestCar).Take(),
       RefusalCode::NotOwner},
      {"the room's helper destroyed", wire::Writer(Msg::Destroy).Int(a.helper).Take(),
       RefusalCode::NotMaster},
      {"a scene view destroyed", wire::Writer(Msg::Destroy).Int(40).Take(), RefusalCode::NotMaster},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    a.ExpectRefused(c.bytes, c.code);
  }
  // The master makes the helper of the room's mode only.
  net::ObjectInfo coin;
  // The id is properly allocated and the sender is the master, so what is left to refuse is a coin
  // in a race room.
  coin.firstViewId = (*a.master)->AllocateViewIds(1);
  coin.prefab = "CoinOnline";
  coin.owner = net::kRoomActor;
  ASSERT_TRUE((*a.master)->SendInstantiate(coin));
  ASSERT_TRUE(a.h.PumpUntil([&] { return !a.master->rec.refusals.empty(); }));
  EXPECT_EQ(a.master->rec.refusals.back().code, RefusalCode::BadObject);
  // A player replaces its own car: destroy, then make the next one.
  a.x->Send(wire::Writer(Msg::Destroy).Int(a.xCar).Take());
  a.x->Send(Inst(mine + 20, "Nyx", false));
  a.ExpectHeard(*a.honest, "spawn:Nyx:" + std::to_string(mine + 20));
  EXPECT_TRUE(a.honest->rec.Has("destroy:" + std::to_string(a.xCar)));
}

TEST(RefereeState, StreamsComeFromTheControllerWithFiniteValues) {
  Arena a(ClassicDerby());
  // The last argument sends the bytes on the stream channel, where a stream belongs.
  a.ExpectRefused(Stream(a.honestCar, 1, {1.0f, 2.0f}), RefusalCode::NotOwner, true);
  a.ExpectRefused(Stream(a.helper, 1, {1.0f}), RefusalCode::NotOwner, true);  // the master's
  // The bad value stands between two good ones, so checking just the first would not find it. Both
  // widths of floating point are tried.
  for (net::Value bad : {net::Value(kNaN), net::Value(std::numeric_limits<float>::infinity()),
                         net::Value(-std::numeric_limits<double>::infinity())})
    a.ExpectRefused(Stream(a.xCar, 2, {1.0f, bad, true}), RefusalCode::BadArguments, true);
  // Text is a type that streams do not carry at all, so it is reported as malformed and not as a
  // bad value.
  a.ExpectRefused(Stream(a.xCar, 3, {std::string("text")}), RefusalCode::Malformed, true);
  a.ExpectRefused(Stream(a.xCar, 4, {1.0f}), RefusalCode::Malformed, false);  // wrong channel
  // Its own car streams.
  a.x->Send(Stream(a.xCar, 5, {1.0f, int32_t(7), false}), true);
  ASSERT_TRUE(a.h.PumpUntil([&] { return !a.honest->rec.streams.empty(); }));
  EXPECT_EQ(a.honest->rec.streams.back().sender, 3);
  // The comparison covers types as well as numbers: the 7 has to arrive as an integer and not as a
  // float.
  EXPECT_EQ(a.honest->rec.streams.back().values,
            (std::vector<net::Value>{1.0f, int32_t(7), false}));
  // The master streams the room's views, scene views included.
  ASSERT_TRUE((*a.master)->SendStream(a.helper, {0.5f}));
  ASSERT_TRUE((*a.master)->SendStream(33, {0.25f}));
  // One stream from the hostile car and two from the master. The refused ones above would have
  // raised the count.
  EXPECT_TRUE(a.h.PumpUntil([&] { return a.honest->rec.streams.size() == 3; }));
}

// ---------------------------------------------------------------------------------------------
// Messages as bytes, identity, lookups, and the end of a hostile client

TEST(RefereeWire, EveryMessageIsSizeCheckedBeforeItIsParsed) {
  Arena a(RaceRoom(4, 3));
  // Garbage past the remote call's limit is refused for its size: it is never parsed.
  std::string big(wire::ClientLimit(static_cast<uint8_t>(Msg::Rpc)) + 1, '\xc1');
  big[0] = static_cast<char>(Msg::Rpc);
  a.ExpectRefused(big, RefusalCode::TooLarge);
  std::string bigStream(wire::ClientLimit(static_cast<uint8_t>(Msg::Stream)) + 1, '\0');
  bigStream[0] = static_cast<char>(Msg::Stream);
  // Streams have a limit of their own and travel on the other channel, so the size check is tried
  // there as well.
  a.ExpectRefused(bigStream, RefusalCode::TooLarge, true);
  // Within the limit, garbage does not parse.
  a.ExpectRefused(std::string("\x0d\xc1\xc1\xc1", 4), RefusalCode::Malformed);
  a.ExpectRefused(std::string("\x0d\x92", 2), RefusalCode::Malformed);  // cut short
  a.ExpectRefused(std::string("\x0d\xdd\xff\xff\xff\xff", 6),
                  RefusalCode::Malformed);  // a huge array
  a.ExpectRefused(std::string("\x7f", 1), RefusalCode::UnknownMessage);
  a.ExpectRefused(std::string("\x46", 1), RefusalCode::UnknownMessage);  // the service's own
  // An empty message has no first byte to tell its kind, and it still gets an answer.
  a.ExpectRefused(std::string(), RefusalCode::Malformed);
}

TEST(RefereeWire, AClientMustSayHelloAndWhoItIs) {
  Harness h;
  // Connected by hand to watch the steps before an identity is given. The harness does not know
  // this peer, so each wait below polls it itself.
  RawPeer r;
  r.Connect(h.port());
  ASSERT_TRUE(h.PumpUntil([&] {
    r.Poll();
    return r.connected;
  }));
  r.Send(wire::Writer(Msg::JoinLobby).Take());
  ASSERT_TRUE(h.PumpUntil([&] {
    r.Poll();
    return !r.Refusals().empty();
  }));
  EXPECT_EQ(r.Refusals().back(), RefusalCode::NoIdentity);
  r.Send(wire::Writer(Msg::Hello).Int(wire::kProtocolVersion).Take());
  // Spelling out the first pair gives the list its type, so the others can be bare braces. An
  // empty name, a line break and 200 letters test the nickname; small letters, nine characters and
  // nothing test the id.
  for (auto [nick, id] : {std::pair<std::string, std::string>{"", "AB"},
                          {"Bad\nName", "AB"},
                          {"Name", "ab"},
                          {"Name", "123456789"},
                          {"Name", ""},
                          {std::string(200, 'n'), "AB"}}) {
    size_t before = r.Refusals().size();
    r.Send(wire::Writer(Msg::Identify).Str(nick).Str(id).Take());
    ASSERT_TRUE(h.PumpUntil([&] {
      r.Poll();
      return r.Refusals().size() > before;
    })) << nick
        << "/" << id;
    // A bad identity does not close the connection, which is why all six can be tried on the same
    // one.
    EXPECT_EQ(r.Refusals().back(), RefusalCode::BadIdentity);
  }
  // A protocol this service does not speak ends the connection, saying why.
  RawPeer old;
  old.Connect(h.port());
  ASSERT_TRUE(h.PumpUntil([&] {
    old.Poll();
    return old.connected;
  }));
  // The version one above the service's own. A wrong Hello ends the connection, while a bad
  // identity only earns a refusal.
  old.Send(wire::Writer(Msg::Hello).Int(wire::kProtocolVersion + 1).Take());
  ASSERT_TRUE(h.PumpUntil([&] {
    old.Poll();
    return old.disconnected;
  }));
  EXPECT_EQ(old.goodbye, static_cast<uint32_t>(wire::Goodbye::ProtocolMismatch));
}

TEST(RefereeWire, FriendLookupsArePaced) {
  Harness h;
  RawPeer& r = h.AddRaw("Seeker", "EE");
  // Sent in one go without waiting for answers, so that the lookups arrive as a burst.
  for (int i = 0; i < 12; ++i) r.Send(wire::Writer(Msg::FriendLookup).Strs({"AA", "BB"}).Take());
  h.Settle(0.1);
  int answered = r.Count(Msg::FriendList);
  int limited = 0;
  for (auto c : r.Refusals())
    if (c == RefusalCode::RateLimited) ++limited;
  EXPECT_GE(answered, 4);
  EXPECT_LE(answered, 6);
  // Each lookup gets either a list or a refusal: with 5 answered, 7 must be limited.
  EXPECT_EQ(answered + limited, 12);
}

TEST(RefereeWire, AClientThatKeepsBreakingTheRulesIsSentAwayAndTheMatchGoesOn) {
  // Ten refusals end the connection here, in place of the hundred the other tests allow.
  Arena a(ClassicDerby(), 10);
  for (int i = 0; i < 9; ++i)
    a.x->Send(Rpc(a.helper, "StartDerbyClassic", RpcTarget::AllViaServer, 0, {}));
  a.h.Settle(0.05);
  EXPECT_FALSE(a.x->disconnected) << "nine refusals are not yet too many";
  // The tenth refusal, and for another rule than the first nine: the strikes add up across kinds
  // of message.
  a.x->Send(SetProps(2, {{"KILLS", 100}}));
  ASSERT_TRUE(a.h.PumpUntil([&] { return a.x->disconnected; }));
  EXPECT_EQ(a.x->goodbye, static_cast<uint32_t>(wire::Goodbye::TooManyRefusals));
  // The others see it leave as any leaver; none of what it sent reached them.
  for (auto* p : {a.master, a.honest}) {
    EXPECT_TRUE(a.h.PumpUntil([&] { return p->rec.Has("gone:3"); }));
    EXPECT_TRUE(p->rec.Has("destroy:" + std::to_string(a.xCar)));
    // Checked before the master's own start below, which adds an rpc line to both logs.
    EXPECT_EQ(p->rec.CountPrefix("rpc:"), 0);
    EXPECT_EQ(p->rec.CountPrefix("props:"), 0);
  }
  // The match goes on.
  ASSERT_TRUE((*a.master)->SendRpc(a.helper, "StartDerbyClassic", RpcTarget::AllViaServer, 0, {}));
  a.ExpectHeard(*a.honest, "rpc:StartDerbyClassic:1");
  ASSERT_TRUE((*a.honest)->SendStream(a.honestCar, {1.0f}));
  EXPECT_TRUE(a.h.PumpUntil([&] { return !a.master->rec.streams.empty(); }));
  // Exactly one client was sent away.
  EXPECT_EQ(a.h.server().stats().kicked, 1u);
}

}  // namespace
