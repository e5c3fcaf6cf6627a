// The network kit's client against a room service in this process, several clients on
// 127.0.0.1: connection, lobby, rooms, join order and the master, properties, late joiners,
// ordering, holding, streams, friends, timeouts.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/server/rooms_harness.h"

namespace {

using namespace roomstest;
using net::JoinError;

// Where no service listens: a port that was free a moment ago.
uint16_t UnusedPort() {
  // ENet has to be initialised before a host can be created.
  net::EnetLibrary::Acquire();
  ENetAddress a{};
  enet_address_set_host(&a, "127.0.0.1");
  // Port 0 lets the system pick any free port.
  a.port = 0;
  ENetHost* h = enet_host_create(&a, 1, 1, 0, 0);
  ENetAddress bound{};
  // The address passed in still says 0, so the port really chosen is read from the socket.
  enet_socket_get_address(h->socket, &bound);
  // Closing the host frees the port again. Nothing reserves it from here on, so a caller should
  // use the number at once.
  enet_host_destroy(h);
  return bound.port;
}

// Actor numbers as the client's room lists them, unsorted, so that comparing with {1, 2, 3} also
// checks the order. Outside a room the list is empty.
std::vector<int> Actors(const net::Client& c) {
  std::vector<int> out;
  if (c.CurrentRoom())
    for (auto& p : c.CurrentRoom()->players) out.push_back(p.actor);
  return out;
}

// The lines of a kind, in the order they came.
std::vector<std::string> Only(const Recorder& r, const std::vector<std::string>& prefixes) {
  // A prefix has to match at the very start of a line: "gone:" takes "gone:2" but not
  // "scene-gone:7". The break keeps a line that fits two prefixes from being listed twice.
  std::vector<std::string> out;
  for (auto& l : r.lines)
    for (auto& p : prefixes)
      if (l.rfind(p, 0) == 0) {
        out.push_back(l);
        break;
      }
  return out;
}

// Describes an object but does not send it; the test passes it to SendInstantiate. Each call takes
// a fresh view id from the client, so keep the result if the id is needed later.
net::ObjectInfo Car(net::Client& c, const std::string& prefab = "Bolt") {
  net::ObjectInfo o;
  o.firstViewId = c.AllocateViewIds(1);
  o.prefab = prefab;
  o.owner = c.LocalActor();
  return o;
}
// The same description, but owned by the room and not by the player who makes it. Such an object
// outlives its maker's stay and is controlled by whoever is master.
net::ObjectInfo Helper(net::Client& c, const std::string& prefab) {
  net::ObjectInfo o = Car(c, prefab);
  o.owner = net::kRoomActor;
  return o;
}

TEST(NetworkClient, ConnectsAndHearsThePlayersOnTheService) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  EXPECT_TRUE(a.rec.Has("connected"));
  // The count comes from the service after the connection stands, so it is waited for and not read
  // straight away.
  EXPECT_TRUE(h.PumpUntil([&] { return a->PlayersOnService() == 1; }));
  auto& b = h.Add("Bob", "B2");
  EXPECT_TRUE(
      h.PumpUntil([&] { return a->PlayersOnService() == 2 && b->PlayersOnService() == 2; }));
  // Connecting again while connected changes nothing.
  EXPECT_TRUE(a->Connect("127.0.0.1", h.port()));
  // Time for a second "connected" to turn up if the repeated call had started a new connection.
  h.Settle(0.05);
  EXPECT_EQ(a.rec.CountPrefix("connected"), 1);
  EXPECT_TRUE(a->IsConnectedAndReady());
}

TEST(NetworkClient, NoServiceAnsweringIsToldAsCannotConnect) {
  net::ClientConfig cfg;
  // Short enough for the attempt to fail well inside the five seconds the loop below allows.
  cfg.timeoutMs = 300;
  net::Client c(cfg);
  Recorder rec;
  c.AddListener(&rec);
  // True only means that the attempt has begun. That nobody answers is learnt later, through the
  // listener.
  ASSERT_TRUE(c.Connect("127.0.0.1", UnusedPort()));
  EXPECT_EQ(c.state(), net::ConnState::Connecting);
  // This client does not belong to a Harness, so the test polls it itself, with a deadline so that
  // a missing callback fails the test instead of hanging it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!rec.disconnected && std::chrono::steady_clock::now() < until) {
    c.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(rec.cause, net::DisconnectCause::CannotConnect);
  EXPECT_FALSE(c.IsConnected());
  EXPECT_FALSE(rec.connected);
}

TEST(NetworkClient, AddressesAreHostColonPort) {
  // Refused texts are only checked for being refused; their host and port columns are never
  // compared. Among them, 65536 is one more than a 16-bit port can hold and 0 is no port to
  // connect to, while 1 is the lowest accepted.
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {{"127.0.0.1:5055", true, "127.0.0.1", 5055},
               {"rooms.example:1", true, "rooms.example", 1},
               {"127.0.0.1", false, "", 0},
               {":5055", false, "", 0},
               {"host:0", false, "", 0},
               {"host:65536", false, "", 0},
               {"host:50x5", false, "", 0},
               {"ho st:5055", false, "", 0},
               {"host;rm:5055", false, "", 0}};
  for (auto& c : cases) {
    std::string host;
    uint16_t port = 0;
    EXPECT_EQ(net::Client::ParseAddress(c.text, &host, &port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
  net::Client client;
  // An empty host is turned down on the spot, unlike an unreachable one, where Connect succeeds
  // and the failure follows.
  EXPECT_FALSE(client.Connect("", 5055));
  EXPECT_FALSE(client.IsConnected());
}

TEST(NetworkClient, TheLobbyListsRoomsAndEveryChange) {
  Harness h;
  auto& l = h.Add("Lurker", "C0");
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  // The lurker is in the lobby before any room exists, so Room1 can reach it only as a change to
  // the list.
  ASSERT_TRUE(l->JoinLobby());
  ASSERT_TRUE(h.PumpUntil([&] { return l->InLobby(); }));
  ASSERT_TRUE(a->JoinOrCreateRoom("Room1", RaceRoom(4, 3)));
  // The count is checked first because at() throws for a room that is not listed yet.
  ASSERT_TRUE(h.PumpUntil([&] { return l->RoomList().count("Room1") > 0; }));
  // This reference is used only until the next pump. The list changes as updates come in, so the
  // later checks look the room up afresh.
  const net::RoomInfo& r = l->RoomList().at("Room1");
  EXPECT_EQ(r.playerCount, 1);
  EXPECT_EQ(r.maxPlayers, 4);
  EXPECT_TRUE(r.open);
  EXPECT_EQ(net::GetString(r.props, "Mode"), "RACE");
  EXPECT_EQ(net::GetInt(r.props, "Bank"), 1200);

  ASSERT_TRUE(b->JoinRoom("Room1"));
  EXPECT_TRUE(h.PumpUntil([&] { return l->RoomList().at("Room1").playerCount == 2; }));
  // Closed stays listed; hidden leaves the list, though a join by name still finds it.
  ASSERT_TRUE(b->CloseRoom());
  EXPECT_TRUE(h.PumpUntil([&] { return !l->RoomList().at("Room1").open; }));
  ASSERT_TRUE(a->HideRoom());
  EXPECT_TRUE(h.PumpUntil([&] { return l->RoomList().empty(); }));
  EXPECT_TRUE(l.rec.Has("room:Room1:removed"));

  // A room emptied is gone from the list too; a late lobby member gets the full list at once.
  auto& c = h.Add("Cid", "C3");
  ASSERT_TRUE(c->JoinOrCreateRoom("Room2", FreeRoom(2)));
  ASSERT_TRUE(h.PumpUntil([&] { return l->RoomList().count("Room2") > 0; }));
  auto& late = h.Add("Late", "D4");
  ASSERT_TRUE(late->JoinLobby());
  EXPECT_TRUE(h.PumpUntil([&] { return late->RoomList().count("Room2") > 0; }));
  EXPECT_EQ(late->RoomList().size(), 1u) << "the hidden room is not listed";
  // Cid was alone in Room2, so leaving empties it, and both lobby members have to see it go.
  ASSERT_TRUE(c->LeaveRoom());
  EXPECT_TRUE(h.PumpUntil([&] { return l->RoomList().empty() && late->RoomList().empty(); }));
}

TEST(NetworkClient, TwoRoomsOfOneNameAreOneRoomWithTheFirstOptions) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  ASSERT_TRUE(a->JoinOrCreateRoom("Room7", RaceRoom(4, 3)));
  // Ann's room has to stand before Bob asks, or it would be open which of the two sets of options
  // came first.
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinOrCreateRoom("Room7", DerbyRoom(8)));
  ASSERT_TRUE(h.PumpUntil([&] { return b->InRoom(); }));
  // Only the client whose call made the room is told "created"; Bob's call turns into a plain
  // join. His limit of 8 and his own properties are dropped for Ann's 4 and "RACE".
  EXPECT_TRUE(a.rec.Has("created"));
  EXPECT_FALSE(b.rec.Has("created"));
  EXPECT_EQ(b->CurrentRoom()->maxPlayers, 4);
  EXPECT_EQ(net::GetString(b->CurrentRoom()->props, "Mode"), "RACE");
  EXPECT_EQ(b->CurrentRoom()->props, a->CurrentRoom()->props);
}

TEST(NetworkClient, AJoinIsRefusedWhenTheRoomIsMissingFullClosedOrHasTheUser) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  // Room for two: Ann and Bob fill it, so Cid's later try meets a full room.
  ASSERT_TRUE(a->JoinOrCreateRoom("Pair", RaceRoom(2, 1)));
  ASSERT_TRUE(a->IsConnectedAndReady());
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  auto& b = h.Add("Bob", "B2");
  ASSERT_TRUE(b->JoinRoom("Pair"));
  ASSERT_TRUE(h.PumpUntil([&] { return b->InRoom(); }));
  auto& c = h.Add("Cid", "C3");
  // Another display name with Ann's user id. It is the id that counts when the service looks for
  // the same user.
  auto& same = h.Add("Ann again", "A1");
  auto& d = h.Add("Dee", "D4");
  ASSERT_TRUE(d->JoinOrCreateRoom("Shut", FreeRoom(4)));
  ASSERT_TRUE(h.PumpUntil([&] { return d->InRoom(); }));
  ASSERT_TRUE(d->CloseRoom());
  // Shut is hidden as well as closed, so the refusal has to say closed, not missing: hiding a room
  // does not make it unknown to a join by name.
  ASSERT_TRUE(d->HideRoom());
  auto& e = h.Add("Eve", "E5");
  ASSERT_TRUE(e->JoinOrCreateRoom("Hidden", FreeRoom(4)));
  ASSERT_TRUE(h.PumpUntil([&] { return e->InRoom(); }));
  ASSERT_TRUE(e->HideRoom());
  // Lets the closing and hiding reach the service before anyone tries those rooms.
  h.Settle(0.05);

  struct Case {
    Harness::Peer* who;
    const char* room;
    JoinError error;
  } cases[] = {{&c, "Nowhere", JoinError::RoomMissing},
               {&c, "Pair", JoinError::RoomFull},
               {&c, "Shut", JoinError::RoomClosed}};
  for (auto& k : cases) {
    // One recorder gathers the failures of all three cases, so each waits for the count to rise
    // above what it was.
    int before = k.who->rec.joinFailures;
    // JoinRoom returns true because the request went out; the refusal comes back later as a
    // callback.
    ASSERT_TRUE((*k.who)->JoinRoom(k.room));
    ASSERT_TRUE(h.PumpUntil([&] { return k.who->rec.joinFailures > before; })) << k.room;
    EXPECT_EQ(k.who->rec.joinError, k.error) << k.room;
    EXPECT_FALSE((*k.who)->InRoom());
  }
  // The same user id twice in a room would make two ledger entries one.
  EXPECT_FALSE(a->JoinOrCreateRoom("Pair", RaceRoom(2, 1))) << "already in a room";
  // Fay carries Ann's user id while Ann sits in Pair, and still gets in: one id may be in two
  // rooms, only not twice in the same one.
  auto& f = h.Add("Fay", "A1");
  ASSERT_TRUE(f->JoinOrCreateRoom("Trio", FreeRoom(3)));
  ASSERT_TRUE(h.PumpUntil([&] { return f->InRoom(); }));
  ASSERT_TRUE(same->JoinOrCreateRoom("Trio", FreeRoom(3)));
  ASSERT_TRUE(h.PumpUntil([&] { return same.rec.joinFailures > 0; }));
  EXPECT_EQ(same.rec.joinError, JoinError::SameUserInRoom);
  // A client without an identity cannot join.
  net::Client anon;
  Recorder arec;
  anon.AddListener(&arec);
  anon.Connect("127.0.0.1", h.port());
  ASSERT_TRUE(h.PumpUntil([&] {
    anon.Poll();
    return anon.IsConnectedAndReady();
  }));
  // Trio has a free place and is open, so the missing identity is the only reason left for a
  // refusal.
  ASSERT_TRUE(anon.JoinRoom("Trio"));
  ASSERT_TRUE(h.PumpUntil([&] {
    anon.Poll();
    return arec.joinFailures > 0;
  }));
  EXPECT_EQ(arec.joinError, JoinError::NoIdentity);
  // A hidden room is still joined by name.
  ASSERT_TRUE(c->JoinRoom("Hidden"));
  EXPECT_TRUE(h.PumpUntil([&] { return c->InRoom(); }));
}

TEST(NetworkClient, PlayersAreInJoinOrderAndTheMasterPassesToTheEarliestJoined) {
  Harness h;
  std::vector<Harness::Peer*> p;
  // Four of these join at the start; the fifth is kept for the check on actor numbers at the end.
  const char* ids[] = {"A1", "B2", "C3", "D4", "E5"};
  for (int i = 0; i < 4; ++i) p.push_back(&h.Add(std::string("P") + ids[i], ids[i]));
  ASSERT_TRUE((*p[0])->JoinOrCreateRoom("Order", DerbyRoom(8)));
  ASSERT_TRUE(h.PumpUntil([&] { return (*p[0])->InRoom(); }));
  // Each join is finished before the next begins, so actor numbers 1 to 4 follow the order of the
  // list.
  for (int i = 1; i < 4; ++i) {
    ASSERT_TRUE((*p[i])->JoinRoom("Order"));
    ASSERT_TRUE(h.PumpUntil([&] { return (*p[i])->InRoom(); }));
  }
  ASSERT_TRUE(h.PumpUntil([&] {
    for (auto* x : p)
      if (Actors(*x->client) != std::vector<int>{1, 2, 3, 4}) return false;
    return true;
  }));
  for (auto* x : p) EXPECT_EQ((*x)->CurrentRoom()->master, 1);
  EXPECT_TRUE((*p[0])->IsMasterClient());

  // Actor 2 leaves first, and only once Ann has seen that does she, the master, leave. The role
  // then has to skip the gap and go to 3.
  ASSERT_TRUE((*p[1])->LeaveRoom());
  ASSERT_TRUE(h.PumpUntil([&] { return Actors(*p[0]->client).size() == 3; }));
  ASSERT_TRUE((*p[0])->LeaveRoom());
  ASSERT_TRUE(h.PumpUntil([&] {
    return Actors(*p[2]->client) == std::vector<int>{3, 4} &&
           Actors(*p[3]->client) == std::vector<int>{3, 4};
  }));
  for (auto* x : {p[2], p[3]}) {
    EXPECT_EQ((*x)->CurrentRoom()->master, 3);
    // There is one master line, after actor 1 has gone. The departure of actor 2, who was not
    // master, brings none.
    EXPECT_EQ(Only(x->rec, {"gone:", "master:"}),
              (std::vector<std::string>{"gone:2", "gone:1", "master:3"}));
  }
  EXPECT_TRUE((*p[2])->IsMasterClient());
  // Numbers are never handed out again.
  auto& e = h.Add("PE5", "E5");
  ASSERT_TRUE(e->JoinRoom("Order"));
  ASSERT_TRUE(h.PumpUntil([&] { return e->InRoom(); }));
  // Numbers 1 and 2 are free by now, yet the newcomer gets 5, so it also stands last in join
  // order.
  EXPECT_EQ(e->LocalActor(), 5);
  EXPECT_EQ(Actors(*e.client), (std::vector<int>{3, 4, 5}));
}

TEST(NetworkClient, PropertiesGoWithTheJoinAndComeBackToEveryoneInRoomOrder) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  // Set before there is any room; the client keeps them and sends them along with its join.
  a->SetLocalPlayerProperties({{"LEVEL", 5}, {"X2", true}});
  b->SetLocalPlayerProperties({{"LEVEL", 7}, {"Camber", 0.25f}});
  ASSERT_TRUE(a->JoinOrCreateRoom("Props", DerbyRoom(4)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinRoom("Props"));
  ASSERT_TRUE(h.PumpUntil([&] { return b->InRoom() && a->CurrentRoom()->players.size() == 2; }));
  // Each knows the other's properties from the first moment.
  EXPECT_EQ(net::GetInt(b->CurrentRoom()->Find(1)->props, "LEVEL"), 5);
  EXPECT_EQ(net::GetInt(a->CurrentRoom()->Find(2)->props, "LEVEL"), 7);
  EXPECT_EQ(net::GetFloat(a->CurrentRoom()->Find(2)->props, "Camber"), 0.25f);

  // The setter's copy changes at once; everyone hears it back, the setter too.
  ASSERT_TRUE(a->SetPlayerProperties(2, {{"KILLS", 1}}));
  EXPECT_EQ(net::GetInt(a->CurrentRoom()->Find(2)->props, "KILLS"), 1);
  for (int i = 1; i <= 4; ++i) {
    a->SetLocalPlayerProperties({{"LEVEL", 10 + i}});
    b->SetLocalPlayerProperties({{"LEVEL", 20 + i}});
  }
  // Nine are expected: the one KILLS set, then four rounds with one set from each player. Each
  // client also counts the echo of its own sets.
  ASSERT_TRUE(h.PumpUntil(
      [&] { return a.rec.CountPrefix("props:") == 9 && b.rec.CountPrefix("props:") == 9; }));
  // How the two players' sets interleave is up to the service. The test asks only that both
  // clients hear the same sequence.
  EXPECT_EQ(Only(a.rec, {"props:"}), Only(b.rec, {"props:"})) << "one order for everyone";
  // The last round had i = 4, giving 20 + 4 for Bob and 10 + 4 for Ann.
  EXPECT_EQ(net::GetInt(a->CurrentRoom()->Find(2)->props, "LEVEL"), 24);
  EXPECT_EQ(net::GetInt(b->CurrentRoom()->Find(1)->props, "LEVEL"), 14);

  // A set made while a join is under way reaches the room once the join stands.
  auto& c = h.Add("Cid", "C3");
  ASSERT_TRUE(c->JoinRoom("Props"));
  // Nothing is pumped between the join and this set, so the join cannot have been answered yet.
  c->SetLocalPlayerProperties({{"AVATAR", 6}});
  ASSERT_TRUE(h.PumpUntil([&] {
    // Cid will be actor 3, but Find gives null until Ann has heard of the join.
    const net::Player* p = a->CurrentRoom()->Find(3);
    return p && net::GetInt(p->props, "AVATAR") == 6;
  }));

  // A copy changed here only stays here.
  a->SetPlayerPropertyLocally(2, "KILLS", 3);
  // Gives a message sent by mistake the time to reach Bob, whose copy must still read 1.
  h.Settle(0.05);
  EXPECT_EQ(net::GetInt(a->CurrentRoom()->Find(2)->props, "KILLS"), 3);
  EXPECT_EQ(net::GetInt(b->CurrentRoom()->Find(2)->props, "KILLS"), 1);
}

TEST(NetworkClient, ALateJoinerGetsTheRoomInOrderBeforeAnythingNewer) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  auto& c = h.Add("Cid", "C3");
  ASSERT_TRUE(a->JoinOrCreateRoom("Late", RaceRoom(4, 2)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinRoom("Late"));
  ASSERT_TRUE(h.PumpUntil([&] { return b->InRoom(); }));
  net::ObjectInfo aCar = Car(*a.client);
  ASSERT_TRUE(a->SendInstantiate(aCar));
  net::ObjectInfo helper = Helper(*a.client, "RaceHelper");
  ASSERT_TRUE(a->SendInstantiate(helper));
  ASSERT_TRUE(a->SendDestroy(7));  // a scene view the master used up
  // A buffered call is kept by the service and replayed to later joiners, on top of going to those
  // present.
  ASSERT_TRUE(a->SendRpc(5, "RPCChat", net::RpcTarget::AllBuffered, 0, {"Ann", "one"}));
  // The service takes each client's messages in turn, so the players take turns here to make
  // the order plain.
  ASSERT_TRUE(h.PumpUntil([&] { return b.rec.CountPrefix("rpc:RPCChat") == 1; }));
  net::ObjectInfo bCar = Car(*b.client, "Rook");
  ASSERT_TRUE(b->SendInstantiate(bCar));
  ASSERT_TRUE(b->SendRpc(5, "RPCChat", net::RpcTarget::AllBuffered, 0, {"Bob", "two"}));
  ASSERT_TRUE(h.PumpUntil([&] { return a.rec.CountPrefix("rpc:RPCChat") == 1; }));
  ASSERT_TRUE(a->SendRpc(5, "RPCChat", net::RpcTarget::AllBuffered, 0, {"Ann", "three"}));
  ASSERT_TRUE(h.PumpUntil([&] { return b.rec.CountPrefix("rpc:RPCChat") == 2; }));
  // Everything so far has to be stored by the service before Cid joins, so that it reaches Cid as
  // history and not as live traffic.
  h.Settle(0.05);

  ASSERT_TRUE(c->JoinRoom("Late"));
  ASSERT_TRUE(h.PumpUntil([&] { return c.rec.CountPrefix("rpc:") == 3; }));
  // Sent once Cid has the three stored calls, so "four" is the live message that has to come after
  // all of them.
  ASSERT_TRUE(a->SendRpc(5, "RPCChat", net::RpcTarget::AllBuffered, 0, {"Ann", "four"}));
  ASSERT_TRUE(h.PumpUntil([&] { return c.rec.CountPrefix("rpc:") == 4; }));
  // History comes grouped by kind, not purely in the order it was sent: objects first, then
  // used-up scene views, then buffered calls. Rook was sent after both the destroy of view 7 and
  // Ann's "one", yet comes before them. Within a kind the order of sending holds. The number after
  // RPCChat is the sender's actor.
  std::vector<std::string> want = {"joined",
                                   "spawn:Bolt:" + std::to_string(aCar.firstViewId),
                                   "spawn:RaceHelper:" + std::to_string(helper.firstViewId),
                                   "spawn:Rook:" + std::to_string(bCar.firstViewId),
                                   "scene-gone:7",
                                   "rpc:RPCChat:1:\"Ann\":\"one\"",
                                   "rpc:RPCChat:2:\"Bob\":\"two\"",
                                   "rpc:RPCChat:1:\"Ann\":\"three\"",
                                   "rpc:RPCChat:1:\"Ann\":\"four\""};
  EXPECT_EQ(Only(c.rec, {"joined", "spawn:", "scene-gone:", "rpc:"}), want);
  EXPECT_EQ(c->CurrentRoom()->players.size(), 3u);
  // The car belongs to the player who made it, the helper to the room. Both are run by actor 1
  // here, the helper only because that is the master.
  EXPECT_EQ(c->ViewOwner(aCar.firstViewId), 1);
  EXPECT_EQ(c->ViewController(helper.firstViewId), 1) << "room objects follow the master";

  // Destroyed objects, their calls and a leaver's calls are not handed to later joiners.
  ASSERT_TRUE(a->SendDestroy(aCar.firstViewId));
  // Bob stays in the room and only withdraws his calls. For Dee his "two" is therefore missing,
  // while his Rook still spawns.
  ASSERT_TRUE(b->RemoveOwnBufferedCalls());
  h.Settle(0.05);
  auto& d = h.Add("Dee", "D4");
  ASSERT_TRUE(d->JoinRoom("Late"));
  ASSERT_TRUE(h.PumpUntil([&] { return d.rec.CountPrefix("rpc:") == 3; }));
  // The three calls are in; this wait would let a surplus spawn or call show up before the lists
  // are compared.
  h.Settle(0.05);
  EXPECT_EQ(Only(d.rec, {"spawn:", "rpc:"}),
            (std::vector<std::string>{
                "spawn:RaceHelper:" + std::to_string(helper.firstViewId),
                "spawn:Rook:" + std::to_string(bCar.firstViewId), "rpc:RPCChat:1:\"Ann\":\"one\"",
                "rpc:RPCChat:1:\"Ann\":\"three\"", "rpc:RPCChat:1:\"Ann\":\"four\""}));
}

TEST(NetworkClient, ALeaverGoesInOrderObjectsThenThePlayerThenTheMaster) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  auto& c = h.Add("Cid", "C3");
  ASSERT_TRUE(a->JoinOrCreateRoom("Leave", FreeRoom(4)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  // Joining one at a time makes Bob actor 2 and Cid actor 3, which settles that Bob becomes the
  // next master.
  for (auto* x : {&b, &c}) {
    ASSERT_TRUE((*x)->JoinRoom("Leave"));
    ASSERT_TRUE(h.PumpUntil([&] { return (*x)->InRoom(); }));
  }
  net::ObjectInfo car = Car(*a.client);
  net::ObjectInfo coin = Helper(*a.client, "CoinOnline");
  ASSERT_TRUE(a->SendInstantiate(car));
  ASSERT_TRUE(a->SendInstantiate(coin));
  ASSERT_TRUE(a->SendRpc(3, "RPCChat", net::RpcTarget::AllBuffered, 0, {"Ann", "bye"}));
  // Nothing was pumped since the sends above, so they are still under way when the leave is asked
  // for. They have to take effect before it all the same, or the others would know nothing of the
  // coin.
  ASSERT_TRUE(a->LeaveRoom());
  EXPECT_FALSE(a->InRoom()) << "a leave is seen here at once";
  // The master line is the last of the sequence, so once Cid has it, the destroy and gone lines
  // before it are in too.
  ASSERT_TRUE(h.PumpUntil([&] { return c.rec.Has("master:2"); }));
  for (auto* x : {&b, &c}) {
    // Only the car has a destroy line. The coin is owned by the room and gets none.
    EXPECT_EQ(Only(x->rec, {"destroy:", "gone:", "master:"}),
              (std::vector<std::string>{"destroy:" + std::to_string(car.firstViewId), "gone:1",
                                        "master:2"}));
    EXPECT_EQ((*x)->ViewController(coin.firstViewId), 2) << "the coin stays, with the master";
  }
  auto& d = h.Add("Dee", "D4");
  ASSERT_TRUE(d->JoinRoom("Leave"));
  ASSERT_TRUE(h.PumpUntil([&] { return d->InRoom(); }));
  // Dee is in the room already; waiting on gives a stored call that should be gone the chance to
  // appear.
  h.Settle(0.05);
  EXPECT_EQ(d.rec.CountPrefix("rpc:"), 0) << "a leaver's buffered calls went with it";
  EXPECT_EQ(Only(d.rec, {"spawn:"}),
            (std::vector<std::string>{"spawn:CoinOnline:" + std::to_string(coin.firstViewId)}));
}

TEST(NetworkClient, EveryoneSeesRoomTrafficInTheOneOrderTheServiceGave) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  auto& c = h.Add("Cid", "C3");
  ASSERT_TRUE(a->JoinOrCreateRoom("Order", DerbyRoom(4)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  for (auto* x : {&b, &c}) {
    ASSERT_TRUE((*x)->JoinRoom("Order"));
    ASSERT_TRUE(h.PumpUntil([&] { return (*x)->InRoom(); }));
  }
  net::ObjectInfo helper = Helper(*a.client, "DerbyHelper");
  ASSERT_TRUE(a->SendInstantiate(helper));
  h.Settle(0.05);
  // The master's calls through the service and two players' property sets, all at once.
  for (int i = 0; i < 10; ++i) {
    // AllViaServer makes the sender wait for its own call to come back from the service. That
    // gives Ann's calls the same place among the property sets on her side as on everyone else's.
    ASSERT_TRUE(a->SendRpc(helper.firstViewId, "ChangeManagerValues", net::RpcTarget::AllViaServer,
                           0, {"B2", "A1", i % 2 ? "C3" : ""}));
    b->SetLocalPlayerProperties({{"LEVEL", i}});
    c->SetLocalPlayerProperties({{"LEVEL", 100 + i}});
    h.PumpOnce();
  }
  // Ten rounds give ten calls and, with two players setting a property in each, twenty property
  // changes for every client.
  ASSERT_TRUE(h.PumpUntil([&] {
    for (auto* x : {&a, &b, &c})
      if (x->rec.CountPrefix("rpc:") != 10 || x->rec.CountPrefix("props:") != 20) return false;
    return true;
  }));
  // Ann's log is the yardstick for the other two. No particular order is demanded, only a common
  // one.
  auto seen = Only(a.rec, {"rpc:", "props:"});
  EXPECT_EQ(Only(b.rec, {"rpc:", "props:"}), seen);
  EXPECT_EQ(Only(c.rec, {"rpc:", "props:"}), seen);
}

TEST(NetworkClient, ACallOnANewObjectNeverArrivesBeforeTheObject) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  ASSERT_TRUE(a->JoinOrCreateRoom("Cars", RaceRoom(2, 1)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinRoom("Cars"));
  ASSERT_TRUE(h.PumpUntil([&] { return b->InRoom(); }));
  std::vector<int> ids;
  for (int i = 0; i < 10; ++i) {
    // The car of the round before goes first, so Ann never has more than one at a time.
    if (!ids.empty()) {
      ASSERT_TRUE(a->SendDestroy(ids.back()));
    }
    net::ObjectInfo car = Car(*a.client);
    ASSERT_TRUE(a->SendInstantiate(car));
    // Sent right behind the object with no pump between, which is when a call could overtake its
    // object.
    ASSERT_TRUE(a->SendRpc(car.firstViewId, "RPCRepair", net::RpcTarget::Others, 0,
                           {"Bolt" + std::to_string(car.firstViewId)}));
    ids.push_back(car.firstViewId);
  }
  ASSERT_TRUE(h.PumpUntil([&] { return b.rec.CountPrefix("rpc:RPCRepair") == 10; }));
  auto seen = Only(b.rec, {"spawn:", "rpc:", "destroy:"});
  // Ten rounds of spawn, call and destroy would make 30 lines, but the last car is never
  // destroyed.
  ASSERT_EQ(seen.size(), 29u);
  // Every car takes three lines in a row: for i = 1 these are 3 (spawn), 4 (call) and 5 (destroy).
  // For the last one the destroy would be index 29, past the end, hence the check on i.
  for (size_t i = 0; i < ids.size(); ++i) {
    std::string id = std::to_string(ids[i]);
    EXPECT_EQ(seen[i * 3], "spawn:Bolt:" + id);
    EXPECT_EQ(seen[i * 3 + 1], "rpc:RPCRepair:1:\"Bolt" + id + "\"");
    if (i + 1 < ids.size()) {
      EXPECT_EQ(seen[i * 3 + 2], "destroy:" + id);
    }
  }
  EXPECT_TRUE(a.rec.refusals.empty());
}

TEST(NetworkClient, HeldMessagesWaitAndComeInOrder) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  ASSERT_TRUE(a->JoinOrCreateRoom("Hold", RaceRoom(2, 1)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  net::ObjectInfo car = Car(*a.client);
  ASSERT_TRUE(a->SendInstantiate(car));
  ASSERT_TRUE(b->JoinRoom("Hold"));
  // The scene load starts inside the join callback: nothing after it comes until it ends.
  struct HoldOnJoin : net::Listener {
    net::Client* c;
    void OnJoinedRoom() override { c->Hold(true); }
  } hold;
  hold.c = b.client.get();
  // Bob's join has been asked for but nothing has been pumped since, so the listener is in place
  // before the join callback can come.
  b->AddListener(&hold);
  ASSERT_TRUE(h.PumpUntil([&] { return b->InRoom(); }));
  // The client holds a plain pointer to a local object, so it is taken off again once the hold is
  // set.
  b->RemoveListener(&hold);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(a->SetLocalPlayerProperties({{"LEVEL", i}}));
  ASSERT_TRUE(a->SendStream(car.firstViewId, {1.0f, 2.0f}));
  // Long enough for the messages to arrive at Bob's client, so the empty lists below mean held
  // back and not merely late.
  h.Settle(0.1);
  EXPECT_TRUE(b->held());
  // The car's spawn is held too: it was made before Bob was in the room, and reaches him only
  // after the join callback.
  EXPECT_EQ(Only(b.rec, {"spawn:", "props:"}).size(), 0u);
  EXPECT_TRUE(b.rec.streams.empty());
  EXPECT_TRUE(b->Objects().empty()) << "the room's state moves only as it is delivered";
  b->Hold(false);
  // A single pump has to deliver the whole backlog, in the order it came.
  h.PumpOnce();
  EXPECT_EQ(Only(b.rec, {"spawn:", "props:"}),
            (std::vector<std::string>{"spawn:Bolt:" + std::to_string(car.firstViewId),
                                      "props:1:LEVEL=0", "props:1:LEVEL=1", "props:1:LEVEL=2"}));
  EXPECT_TRUE(b.rec.streams.empty()) << "streams that came while held are dropped";
}

TEST(NetworkClient, StreamsCarryTheSenderTheServiceTimeAndOnlyTheNewestCounts) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  ASSERT_TRUE(a->JoinOrCreateRoom("Stream", DerbyRoom(2)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinRoom("Stream"));
  ASSERT_TRUE(h.PumpUntil([&] { return b->InRoom() && a->CurrentRoom()->players.size() == 2; }));
  net::ObjectInfo car = Car(*a.client);
  ASSERT_TRUE(a->SendInstantiate(car));
  // Bob has to know the car before streams for its view begin.
  ASSERT_TRUE(h.PumpUntil([&] { return b->ObjectOfView(car.firstViewId) != nullptr; }));
  // Read before the first send and again after the last arrival, so that the stream's own time has
  // to fall between the two. The 0.05 seconds allowed on either side cover differences between the
  // clocks.
  double before = b->ServerTime();
  // Floats, a bool and an integer, so the types have to survive the trip as well as the numbers.
  // Slot 3 is overwritten in each round, and the 42 is never sent.
  std::vector<net::Value> values = {0.5f, -1.0f, true, int32_t(42), 3.25f};
  for (int i = 0; i < 5; ++i) {
    values[3] = int32_t(i);
    ASSERT_TRUE(a->SendStream(car.firstViewId, values));
    h.PumpOnce();
  }
  // Waits for the last value and not for five arrivals: a stream may be lost or overtaken, and
  // only the newest matters.
  ASSERT_TRUE(h.PumpUntil([&] {
    return !b.rec.streams.empty() && std::get<int32_t>(b.rec.streams.back().values[3]) == 4;
  }));
  double after = b->ServerTime();
  const auto& s = b.rec.streams.back();
  EXPECT_EQ(s.sender, 1);
  EXPECT_EQ(s.viewId, car.firstViewId);
  // After the loop slot 3 holds 4, so the list equals the last one sent.
  EXPECT_EQ(s.values, values);
  EXPECT_GE(s.serverTime, before - 0.05);
  EXPECT_LE(s.serverTime, after + 0.05);
  // Sequence numbers must rise strictly: gaps are fine, repeats and older streams are not.
  for (size_t i = 1; i < b.rec.streams.size(); ++i)
    EXPECT_GT(b.rec.streams[i].sequence, b.rec.streams[i - 1].sequence);
  // A stream with a value that is not finite is not sent at all.
  EXPECT_FALSE(a->SendStream(car.firstViewId, {std::numeric_limits<float>::quiet_NaN()}));
  // The same view from someone who does not control it is refused and goes nowhere.
  size_t seen = a.rec.streams.size();
  // True here: the client sends without checking who controls the view, and it is the service that
  // refuses. Compare the value that is not finite, which never leaves the client.
  ASSERT_TRUE(b->SendStream(car.firstViewId, {1.0f}));
  ASSERT_TRUE(h.PumpUntil([&] { return !b.rec.refusals.empty(); }));
  EXPECT_EQ(b.rec.refusals.back().code, net::RefusalCode::NotOwner);
  h.Settle(0.05);
  EXPECT_EQ(a.rec.streams.size(), seen);
}

TEST(NetworkClient, AClientThatGoesSilentTimesOutAndTheRoomGoesOn) {
  Harness h;  // the service gives up a silent client after a second
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  auto& c = h.Add("Cid", "C3");
  ASSERT_TRUE(a->JoinOrCreateRoom("Quiet", FreeRoom(4)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  for (auto* x : {&b, &c}) {
    ASSERT_TRUE((*x)->JoinRoom("Quiet"));
    ASSERT_TRUE(h.PumpUntil([&] { return (*x)->InRoom(); }));
  }
  net::ObjectInfo car = Car(*a.client);
  ASSERT_TRUE(a->SendInstantiate(car));
  ASSERT_TRUE(h.PumpUntil([&] { return c->ObjectOfView(car.firstViewId) != nullptr; }));
  // The harness stops polling Ann, but no disconnect is sent, so silence is the only thing the
  // service can go by.
  a.polled = false;  // the master's machine stops answering
  // The silence has to run its full time before anything happens, hence a limit given by hand.
  ASSERT_TRUE(h.PumpUntil([&] { return b.rec.Has("master:2") && c.rec.Has("master:2"); }, 8));
  // The same sequence as when a player leaves properly: objects, player, master.
  for (auto* x : {&b, &c})
    EXPECT_EQ(Only(x->rec, {"destroy:", "gone:", "master:"}),
              (std::vector<std::string>{"destroy:" + std::to_string(car.firstViewId), "gone:1",
                                        "master:2"}));
  EXPECT_TRUE(b->IsMasterClient());
  // A set by the new master that reaches Cid shows the room still works after the loss.
  ASSERT_TRUE(b->SetLocalPlayerProperties({{"LEVEL", 3}}));
  EXPECT_TRUE(h.PumpUntil([&] { return c.rec.Has("props:2:LEVEL=3"); }));
}

TEST(NetworkClient, FriendLookupSaysWhoIsOnlineAndInWhichRoom) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  auto& b = h.Add("Bob", "B2");
  auto& c = h.Add("Cid", "C3");
  ASSERT_TRUE(a->JoinOrCreateRoom("Room42", FreeRoom(4)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  ASSERT_TRUE(a->HideRoom());  // a started match: still found, though not listed
  // No client connects as "FFFF". It still gets an entry, marked offline, and the answers keep the
  // order in which the ids were asked.
  ASSERT_TRUE(c->FindFriends({"A1", "B2", "FFFF"}));
  ASSERT_TRUE(h.PumpUntil([&] { return c.rec.friends.size() == 1; }));
  const auto& f = c.rec.friends[0];
  ASSERT_EQ(f.size(), 3u);
  EXPECT_TRUE(f[0].online && f[0].inRoom);
  EXPECT_EQ(f[0].room, "Room42");
  EXPECT_TRUE(f[1].online);
  EXPECT_FALSE(f[1].inRoom);
  EXPECT_FALSE(f[2].online);
  // Lookups asked in a burst go one at a time; the newest waiting one is the one sent.
  ASSERT_TRUE(c->FindFriends({"A1"}));
  ASSERT_TRUE(c->FindFriends({"B2"}));
  ASSERT_TRUE(c->FindFriends({"A1", "B2"}));
  // The earlier answers had three entries and would have one, so a length of two can only belong
  // to the last lookup.
  ASSERT_TRUE(h.PumpUntil([&] { return c.rec.friends.back().size() == 2; }));
  h.Settle(0.2);
  // At most three answers: the opening lookup, then "A1", then the pair.
  EXPECT_LE(c.rec.friends.size(), 3u) << "the middle one never went";
  EXPECT_EQ(c.rec.friends.back().size(), 2u);
  EXPECT_TRUE(c.rec.refusals.empty()) << "the kit stays under the service's rate";
  a->Disconnect();
  b->Disconnect();
  // The service has to notice that both are gone before it is asked about them.
  h.Settle(0.1);
  ASSERT_TRUE(c->FindFriends({"A1", "B2"}));
  // Read after the request but before any pumping, so its answer cannot be in this number yet.
  size_t answers = c.rec.friends.size();
  ASSERT_TRUE(h.PumpUntil([&] { return c.rec.friends.size() == answers + 1; }));
  EXPECT_FALSE(c.rec.friends.back()[0].online);
  EXPECT_FALSE(c.rec.friends.back()[1].online);
}

TEST(NetworkClient, LeavingGoesBackToTheLobbyAndADisconnectIsSeenAtOnce) {
  Harness h;
  auto& a = h.Add("Ann", "A1");
  ASSERT_TRUE(a->JoinLobby());
  ASSERT_TRUE(h.PumpUntil([&] { return a->InLobby(); }));
  ASSERT_TRUE(a->JoinOrCreateRoom("Back", RaceRoom(2, 1)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  EXPECT_FALSE(a->InLobby());
  ASSERT_TRUE(a->LeaveRoom());
  // JoinLobby is not called again: a client that came to the room from the lobby is put back there
  // after leaving.
  ASSERT_TRUE(h.PumpUntil([&] { return a->InLobby(); }));
  EXPECT_EQ(Only(a.rec, {"lobby", "joined", "left-room"}),
            (std::vector<std::string>{"lobby", "joined", "left-room", "lobby"}));
  ASSERT_TRUE(a->JoinOrCreateRoom("Back", RaceRoom(2, 1)));
  ASSERT_TRUE(h.PumpUntil([&] { return a->InRoom(); }));
  a->Disconnect();
  // Checked before any pump: the client's own state changes within Disconnect, without waiting for
  // the service.
  EXPECT_FALSE(a->InRoom());
  EXPECT_FALSE(a->IsConnected());
  h.PumpOnce();
  EXPECT_EQ(Only(a.rec, {"left-room", "disconnected"}).back(),
            "disconnected:disconnected by the client");
  // One from LeaveRoom and one from the disconnect, which also counts as leaving the room. The
  // disconnected line comes after it.
  EXPECT_EQ(a.rec.CountPrefix("left-room"), 2);
  // And it connects again.
  ASSERT_TRUE(a->Connect("127.0.0.1", h.port()));
  EXPECT_TRUE(h.PumpUntil([&] { return a->IsConnectedAndReady(); }));
}

TEST(NetworkClient, AServiceShuttingDownIsSeenAsADisconnect) {
  auto h = std::make_unique<Harness>();
  auto& a = h->Add("Ann", "A1");
  ASSERT_TRUE(a->JoinOrCreateRoom("Down", RaceRoom(2, 1)));
  ASSERT_TRUE(h->PumpUntil([&] { return a->InRoom(); }));
  h->server().Shutdown();
  // The service is down, so only the client is polled here, and not through the harness.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!a.rec.disconnected && std::chrono::steady_clock::now() < until) {
    a->Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A service that shuts down says so, and the client can tell this from a connection that merely
  // went silent.
  EXPECT_EQ(a.rec.cause, net::DisconnectCause::ServerClosed);
  // The room is reported as left although the player never asked to leave.
  EXPECT_TRUE(a.rec.Has("left-room"));
  EXPECT_FALSE(a->InRoom());
}

}  // namespace
