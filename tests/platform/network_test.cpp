// The network kit on the engine: callbacks on the main loop, network objects from templates,
// views and their ids, remote calls by name, state streams, scene loads that hold the room's
// traffic, and the lobby-to-room road of two clients.
#include "platform/network.h"

#include <gtest/gtest.h>

#include "tests/server/rooms_harness.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace roomstest;
using dm::GameObject;
using dm::MessageInfo;
using dm::NetworkView;
using dm::Quat;
using dm::StateStream;
using dm::Vec3;
namespace Network = dm::Network;

// Hears the service, as the menu's online controller would; lives across scene loads.
struct Hearer : dm::NetworkCallbacks {
  // One string per event, in the order the callbacks ran. Nothing clears it, so a test that waits
  // for the same event twice would see the first one again.
  std::vector<std::string> lines;
  // Grows with every update and is not emptied, so one room can appear more than once and back()
  // is the newest row.
  std::vector<dm::net::RoomInfo> rooms;
  // Unlike rooms, this is replaced whole by each update.
  std::vector<dm::net::FriendInfo> friends;
  // Scene to load from inside OnJoinedRoom; empty means the client stays in the scene it has. It
  // has to be set before JoinRoom.
  std::string loadOnJoin;
  void OnConnectedToMaster() override { lines.push_back("connected"); }
  void OnDisconnected(dm::net::DisconnectCause c) override {
    // The prefix is followed by the cause's own text, so a test compares the whole line, as in
    // "disconnected:disconnected by the client".
    lines.push_back(std::string("disconnected:") + dm::net::DisconnectCauseName(c));
  }
  void OnJoinedLobby() override { lines.push_back("lobby"); }
  void OnRoomListUpdate(const std::vector<dm::net::RoomInfo>& r) override {
    for (auto& e : r) rooms.push_back(e);
  }
  void OnFriendListUpdate(const std::vector<dm::net::FriendInfo>& f) override { friends = f; }
  void OnCreatedRoom() override { lines.push_back("created"); }
  void OnJoinedRoom() override {
    lines.push_back("joined");
    // Loading from within the callback means the message queue is already held by the time a test
    // sees "joined".
    if (!loadOnJoin.empty()) Network::LoadLevel(loadOnJoin);
  }
  void OnLeftRoom() override { lines.push_back("left"); }
  void OnPlayerEnteredRoom(const dm::net::Player& p) override {
    lines.push_back("entered:" + std::to_string(p.actor));
  }
  void OnPlayerLeftRoom(const dm::net::Player& p) override {
    lines.push_back("gone:" + std::to_string(p.actor));
  }
  void OnMasterClientSwitched(const dm::net::Player& p) override {
    lines.push_back("master:" + std::to_string(p.actor));
  }
  bool Has(const std::string& s) const {
    // Matches a whole line, so an actor number has to be part of the text: "entered:2" does not
    // match "entered:21".
    return std::find(lines.begin(), lines.end(), s) != lines.end();
  }
};

// A car's network side: calls by name and the state stream.
struct CarProbe : dm::NetworkCallbacks, dm::StreamObserver {
  std::vector<std::string> repairs;
  // The force of each Hit paired with the actor number of its sender.
  std::vector<std::pair<float, int>> hits;
  float speed = 0;
  Vec3 pos;
  bool ready = false;
  int32_t score = 0;
  // Count calls of OnSerializeState in each direction, not packets on the wire; a view may ask for
  // a write and then send nothing.
  int writes = 0, reads = 0;
  double lastStamp = 0;
  bool overrun = false;
  void OnCreate() override {
    // The string is what travels in a call and what incoming calls are matched by; the method's
    // C++ name plays no part.
    RegisterRpc("RPCRepair", &CarProbe::RPCRepair);
    RegisterRpc("Hit", &CarProbe::Hit);
    // The pointer is used unchecked, so every object with a CarProbe needs a NetworkView as well.
    auto* v = GetComponent<NetworkView>();
    v->AddObserved(this);
    v->AddObserved(this);  // twice is once
    // Sends at the stream rate even while the values stand still, which the packet count in the
    // stream test depends on.
    v->synchronization = dm::ViewSync::Unreliable;
  }
  void RPCRepair(std::string name) { repairs.push_back(name); }
  void Hit(float force, const MessageInfo& info) { hits.push_back({force, info.sender.actor}); }
  // One method serves both directions. A packet carries values without field names, so the reads
  // must follow the writes in order and type. The Vec3 travels as three floats, so the four fields
  // make six values.
  void OnSerializeState(StateStream& s, const MessageInfo& info) override {
    if (s.IsWriting()) {
      s.SendNext(speed);
      s.SendNext(pos);
      s.SendNext(ready);
      s.SendNext(score);
      ++writes;
    } else {
      speed = s.ReceiveFloat();
      pos = s.ReceiveVec3();
      ready = s.ReceiveBool();
      score = s.ReceiveInt();
      // Asked after the last read so that it covers all the fields, and assigned each time, so it
      // describes the latest packet only.
      overrun = s.Overrun();
      lastStamp = info.timestamp;
      ++reads;
    }
  }
};

// The match scene's chat: a scene view with a fixed id.
struct ChatProbe : dm::NetworkCallbacks {
  // The second flag is raised by a chat line that runs before OnStart and is not lowered again, so
  // a test can check it long afterwards.
  bool started = false, lineBeforeStart = false;
  std::vector<std::string> lines;
  void OnCreate() override { RegisterRpc("RPCChat", &ChatProbe::RPCChat); }
  void OnStart() override { started = true; }
  void RPCChat(std::string nick, std::string text) {
    if (!started) lineBeforeStart = true;
    lines.push_back(nick + ": " + text);
  }
};

class NetworkTest : public dmtest::EngineTest {
 protected:
  // The base fixture comes first because the templates and the scene are registered on its engine,
  // and the harness comes before the settings because the address needs its port.
  void SetUp() override {
    EngineTest::SetUp();
    h = std::make_unique<Harness>();
    dm::Settings::Set("net.server", "127.0.0.1:" + std::to_string(h->port()));
    dm::Settings::Set("net.timeout_ms", "2000");
    engine().RegisterTemplate("ReadyCars/Bolt", [] {
      GameObject* go = dm::CreateObject("Bolt");
      go->AddComponent<NetworkView>();
      go->AddComponent<CarProbe>();
      return go;
    });
    engine().RegisterTemplate("RaceHelper", [] {
      GameObject* go = dm::CreateObject("RaceHelper");
      go->AddComponent<NetworkView>();
      return go;
    });
    // A machine with two views: the root's and a part's.
    engine().RegisterTemplate("Twin", [] {
      GameObject* go = dm::CreateObject("Twin");
      go->AddComponent<NetworkView>();
      GameObject* part = dm::CreateObject("Part", &go->transform());
      part->AddComponent<NetworkView>();
      return go;
    });
    // Gives the engine template a second, short name for the network, so a remote "Bolt" finds
    // "ReadyCars/Bolt". RaceHelper and Twin are instantiated under their engine names without this
    // step.
    Network::RegisterTemplate("Bolt", engine().LoadTemplate("ReadyCars/Bolt"));
    engine().RegisterScene({"Arena", [] {
                              GameObject* chat = dm::CreateObject("Chat");
                              // Scene views have ids fixed in the scene itself, so another client
                              // can address them before this one has loaded it: the chat is 9 and
                              // the pickup below is 40.
                              chat->AddComponent<NetworkView>()->viewId = 9;
                              chat->AddComponent<ChatProbe>();
                              GameObject* pickup = dm::CreateObject("Pickup");
                              pickup->AddComponent<NetworkView>()->viewId = 40;
                            }});
    GameObject* go = dm::CreateObject("Online");
    // Without this a scene load would take the object away and leave the hearer pointer dangling.
    dm::MakePersistent(go);
    hearer = go->AddComponent<Hearer>();
  }
  void TearDown() override {
    // The engine goes down while the service still exists. A test may have reset the harness
    // already; resetting an empty pointer does nothing.
    EngineTest::TearDown();
    h.reset();
  }
  // Drives the engine and the service in turn on this thread until the condition holds. The
  // condition is first checked after one round, so even one that already holds costs a frame. The
  // limit is wall-clock time, not engine time.
  bool Run(const std::function<bool()>& done, double seconds = 5) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      engine().Step();
      h->PumpOnce();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  // This engine's client in a room with another player, the other made the room.
  Harness::Peer& JoinOthersRoom(const net::RoomOptions& options,
                                const std::string& loadOnJoin = "") {
    // The other player enters first and so becomes actor 1 and the master; this client is actor 2,
    // the number the tests look for in recorded lines.
    Harness::Peer& other = h->Add("Other", "B2");
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(other->JoinOrCreateRoom("Match", options));
    EXPECT_TRUE(h->PumpUntil([&] { return other->InRoom(); }));
    ConnectHere();
    hearer->loadOnJoin = loadOnJoin;
    EXPECT_TRUE(Network::JoinRoom("Match"));
    // Being in the room is not enough when a scene load was asked for: the queue stands still
    // until the scene is up, and the room's objects arrive after that.
    EXPECT_TRUE(Run([&] { return Network::InRoom() && Network::IsMessageQueueRunning(); }));
    return other;
  }
  // A fatal failure in here leaves only this helper; the calling test goes on and fails at its
  // next check.
  void ConnectHere() {
    Network::SetNickName("Here");
    Network::SetUserId("A1");
    ASSERT_TRUE(Network::ConnectUsingSettings());
    ASSERT_TRUE(Run([] { return Network::IsConnectedAndReady(); }));
  }
  // Gives null both while the view is unknown and when its object has no CarProbe, so it can serve
  // directly as a condition to wait on.
  CarProbe* Probe(int viewId) {
    NetworkView* v = Network::GetView(viewId);
    return v ? v->GetComponent<CarProbe>() : nullptr;
  }

  std::unique_ptr<Harness> h;
  // Belongs to the engine's "Online" object; the fixture only points at it.
  Hearer* hearer = nullptr;
};

TEST_F(NetworkTest, TheServiceIsFoundThroughTheSettingAndItsAbsenceIsTold) {
  ConnectHere();
  EXPECT_TRUE(hearer->Has("connected"));
  EXPECT_TRUE(Network::ConnectUsingSettings()) << "connecting again is harmless";
  EXPECT_TRUE(Run([] { return Network::CountOfPlayers() == 1; }));
  Network::Disconnect();
  ASSERT_TRUE(Run([&] { return hearer->Has("disconnected:disconnected by the client"); }));

  // A malformed setting says so and starts nothing.
  dmtest::LogCapture log;
  dm::Settings::Set("net.server", "no port here");
  // A setting that cannot be read fails in the call itself with a single alert, while an
  // unreachable service is reported later through a callback.
  EXPECT_FALSE(Network::ConnectUsingSettings());
  EXPECT_EQ(log.CountAlerts(), 1u);
  EXPECT_FALSE(Network::IsConnected());

  // Nothing answering: the no-internet path hears of it.
  h.reset();
  dm::Settings::Set("net.server", "127.0.0.1:1");
  dm::Settings::Set("net.timeout_ms", "300");
  // The address is well formed, so the call succeeds although nothing listens there.
  ASSERT_TRUE(Network::ConnectUsingSettings());
  // Run cannot be used here, since it pumps the harness and that is gone. Six seconds leaves ample
  // room for the 300 ms timeout.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  while (!hearer->Has("disconnected:no room service answered") &&
         std::chrono::steady_clock::now() < until) {
    engine().Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(hearer->Has("disconnected:no room service answered"));
}

TEST_F(NetworkTest, TwoClientsFindEachOthersRoomThroughTheLobbyAndAFriendShowsOnline) {
  // The other player made a room with the wizard's properties; this one finds it in the lobby.
  Harness::Peer& other = h->Add("Other", "B2");
  ConnectHere();
  // The lobby is joined before the room exists, so the room has to arrive as an update.
  ASSERT_TRUE(Network::JoinLobby());
  ASSERT_TRUE(Run([] { return Network::InLobby(); }));
  ASSERT_TRUE(other->JoinOrCreateRoom("Room4711", RaceRoom(8, 8)));
  ASSERT_TRUE(Run([&] { return !hearer->rooms.empty(); }));
  const dm::net::RoomInfo& row = hearer->rooms.back();
  EXPECT_EQ(row.name, "Room4711");
  EXPECT_EQ(row.playerCount, 1);
  EXPECT_EQ(row.maxPlayers, 8);
  EXPECT_EQ(dm::net::GetInt(row.props, "Bank"), 6400);
  EXPECT_EQ(dm::net::GetString(row.props, "Map"), Catalogue().raceMaps[0]);
  // The friend added by its user id is online, in that room.
  ASSERT_TRUE(Network::FindFriends({"B2"}));
  ASSERT_TRUE(Run([&] { return !hearer->friends.empty(); }));
  EXPECT_TRUE(hearer->friends[0].online);
  EXPECT_EQ(hearer->friends[0].room, "Room4711");
  ASSERT_TRUE(Network::JoinRoom(row.name));
  ASSERT_TRUE(Run([] { return Network::InRoom(); }));
  EXPECT_EQ(Network::PlayerList().size(), 2u);
  EXPECT_EQ(Network::MasterClient()->userId, "B2");
  // This waits on the other client's record, since word of the newcomer still has to travel
  // through the service.
  EXPECT_TRUE(Run([&] { return other.rec.Has("entered:2"); }));
}

TEST_F(NetworkTest, CallbacksReachEnabledComponentsOnly) {
  GameObject* off = dm::CreateObject("Off");
  Hearer* muted = off->AddComponent<Hearer>();
  // The component is disabled while its object stays active, so it is the component's own state
  // that decides.
  muted->SetEnabled(false);
  Harness::Peer& other = JoinOthersRoom(DerbyRoom(4));
  (void)other;
  EXPECT_TRUE(hearer->Has("joined"));
  // Only the client that made the room hears "created"; this one joined a room that was already
  // there.
  EXPECT_FALSE(hearer->Has("created"));
  EXPECT_TRUE(muted->lines.empty());
  Harness::Peer& third = h->Add("Third", "C3");
  ASSERT_TRUE(third->JoinRoom("Match"));
  // The live hearer's line shows that the event has been delivered, so the muted one's empty list
  // afterwards means something.
  EXPECT_TRUE(Run([&] { return hearer->Has("entered:3"); }));
  EXPECT_TRUE(muted->lines.empty());
}

TEST_F(NetworkTest, ObjectsComeFromTemplatesWithViewIdsOfTheirCreator) {
  Harness::Peer& other = JoinOthersRoom(RaceRoom(4, 3));
  const int me = Network::LocalPlayer()->actor;
  GameObject* car = Network::Instantiate("Bolt", Vec3(1, 2, 3), Quat::Euler(0, 90, 0));
  ASSERT_NE(car, nullptr);
  NetworkView* v = car->GetComponent<NetworkView>();
  // Each player has a block of ids that starts at its actor number times the block size. As actor
  // 2, this client's first object gets 2 * kViewIdsPerPlayer + 1.
  EXPECT_EQ(v->viewId, me * dm::net::kViewIdsPerPlayer + 1);
  EXPECT_TRUE(v->IsMine());
  EXPECT_EQ(v->OwnerActor(), me);
  EXPECT_EQ(v->prefabName(), "Bolt");
  EXPECT_EQ(Network::GetView(v->viewId), v);
  // The object exists here as soon as Instantiate returns, but the other client learns of it only
  // after some pumping.
  ASSERT_TRUE(Run([&] { return other->ObjectOfView(v->viewId) != nullptr; }));
  const dm::net::ObjectInfo* seen = other->ObjectOfView(v->viewId);
  EXPECT_EQ(seen->prefab, "Bolt");
  EXPECT_FLOAT_EQ(seen->pos[1], 2);
  EXPECT_EQ(seen->owner, me);

  // The other player's car arrives as a copy of the same template.
  dm::net::ObjectInfo theirs;
  // The other player is a bare client without an engine, so the test takes an id from that
  // client's block and fills in the record itself.
  theirs.firstViewId = other->AllocateViewIds(1);
  theirs.prefab = "Bolt";
  theirs.owner = other->LocalActor();
  theirs.pos[0] = 5;
  ASSERT_TRUE(other->SendInstantiate(theirs));
  ASSERT_TRUE(Run([&] { return Network::GetView(theirs.firstViewId) != nullptr; }));
  NetworkView* tv = Network::GetView(theirs.firstViewId);
  EXPECT_FALSE(tv->IsMine());
  EXPECT_EQ(tv->Owner()->userId, "B2");
  EXPECT_FLOAT_EQ(tv->transform()->position().x, 5);
  // One car each. No scene was loaded in this test, so Arena's two views are not among them.
  EXPECT_EQ(Network::Views().size(), 2u);

  // An object with two views: both ids, in hierarchy order, the same on the other side.
  dmtest::LogCapture log;
  if (other->IsMasterClient()) {
    EXPECT_EQ(Network::InstantiateRoomObject("RaceHelper", Vec3(), Quat()), nullptr)
        << "only the master makes room objects";
  }
  GameObject* twin = Network::Instantiate("Twin", Vec3(), Quat());
  ASSERT_NE(twin, nullptr);
  int root = twin->GetComponent<NetworkView>()->viewId;
  // The root takes the first id and its child the next, so one starting id is enough to number the
  // whole object.
  EXPECT_EQ(twin->transform().GetChild(0)->gameObject()->GetComponent<NetworkView>()->viewId,
            root + 1);
}

TEST_F(NetworkTest, RemoteCallsRunTheMethodOfThatNameWithItsArguments) {
  Harness::Peer& other = JoinOthersRoom(DerbyRoom(4));
  dm::net::ObjectInfo theirs;
  theirs.firstViewId = other->AllocateViewIds(1);
  theirs.prefab = "Bolt";
  theirs.owner = other->LocalActor();
  ASSERT_TRUE(other->SendInstantiate(theirs));
  ASSERT_TRUE(Run([&] { return Probe(theirs.firstViewId) != nullptr; }));
  CarProbe* probe = Probe(theirs.firstViewId);
  // Others leaves out the sender, so this client runs the call. The 0 fills the actor slot, which
  // the Player call below uses to pick its receiver.
  ASSERT_TRUE(other->SendRpc(theirs.firstViewId, "RPCRepair", dm::net::RpcTarget::Others, 0,
                             {"Bolt" + std::to_string(theirs.firstViewId)}));
  ASSERT_TRUE(Run([&] { return !probe->repairs.empty(); }));
  EXPECT_EQ(probe->repairs[0], "Bolt" + std::to_string(theirs.firstViewId));

  // A call no component takes: nothing runs, one line says so.
  dmtest::LogCapture log;
  ASSERT_TRUE(other->SendRpc(theirs.firstViewId, "UpdateDetachables", dm::net::RpcTarget::Player,
                             Network::LocalPlayer()->actor, {dm::net::FloatArray{1.0f}}));
  // A marker behind the unknown call: once "again" has run, the call sent before it must have been
  // dealt with, so the log can be checked without guessing a delay.
  ASSERT_TRUE(
      other->SendRpc(theirs.firstViewId, "RPCRepair", dm::net::RpcTarget::Others, 0, {"again"}));
  ASSERT_TRUE(Run([&] { return probe->repairs.size() == 2; }));
  EXPECT_TRUE(log.Contains("no method 'UpdateDetachables'"));

  // Our own calls: the others get them, and a buffered one runs here at once.
  GameObject* car = Network::Instantiate("Bolt", Vec3(), Quat());
  NetworkView* v = car->GetComponent<NetworkView>();
  ASSERT_TRUE(
      v->RPC("RPCWreck", dm::net::RpcTarget::Others, {"Bolt" + std::to_string(v->viewId), ""}));
  // The recorder writes the call's name and then the sender's actor, so the prefix ends in 2 for
  // this client.
  EXPECT_TRUE(Run([&] { return other.rec.CountPrefix("rpc:RPCWreck:2") == 1; }));
  CarProbe* mine = car->GetComponent<CarProbe>();
  // The typed binder passes who sent it.
  MessageInfo info;
  info.sender.actor = 7;
  // Calls the binder directly, without the network. The trailing MessageInfo is supplied by the
  // binder and does not count as an argument, so one float satisfies Hit.
  EXPECT_TRUE(mine->InvokeRpc("Hit", {2.5f}, info));
  EXPECT_FALSE(mine->InvokeRpc("Hit", {int32_t(2)}, info)) << "an int is not a float";
  EXPECT_FALSE(mine->InvokeRpc("Nope", {}, info));
  // The two refused calls left nothing behind; only the first reached the method.
  ASSERT_EQ(mine->hits.size(), 1u);
  EXPECT_EQ(mine->hits[0], (std::pair<float, int>{2.5f, 7}));
}

TEST_F(NetworkTest, StreamsGoAtTheirRateFromTheControllerAndAreReadBackInOrder) {
  Harness::Peer& other = JoinOthersRoom(FreeRoom(4));
  GameObject* car = Network::Instantiate("Bolt", Vec3(), Quat());
  CarProbe* mine = car->GetComponent<CarProbe>();
  int id = car->GetComponent<NetworkView>()->viewId;
  mine->speed = 12.5f;
  mine->pos = Vec3(1, 2, 3);
  mine->ready = true;
  mine->score = 4;
  // One second of play at 60 frames a second: 20 packets at the default rate.
  for (int i = 0; i < 60; ++i) {
    // Each step stands for a sixtieth of a second of engine time, however fast the loop really
    // runs.
    engine().Step();
    h->PumpOnce();
  }
  // 60 frames at 20 packets a second make one write every third frame.
  EXPECT_EQ(mine->writes, 20);
  ASSERT_TRUE(h->PumpUntil([&] { return !other.rec.streams.empty(); }));
  h->Settle(0.05);
  // The stream is unreliable, so the count received has a lower bound only, while the count
  // written above is exact.
  EXPECT_GE(other.rec.streams.size(), 15u) << "loopback loses little";
  EXPECT_EQ(other.rec.streams.back().viewId, id);
  // The packet holds speed, the three parts of pos, ready and score, in the order OnSerializeState
  // sends them.
  EXPECT_EQ(other.rec.streams.back().values,
            (std::vector<dm::net::Value>{12.5f, 1.0f, 2.0f, 3.0f, true, int32_t(4)}));

  // The other player's car is read here; a copy writes nothing.
  dm::net::ObjectInfo theirs;
  theirs.firstViewId = other->AllocateViewIds(1);
  theirs.prefab = "Bolt";
  theirs.owner = other->LocalActor();
  ASSERT_TRUE(other->SendInstantiate(theirs));
  ASSERT_TRUE(Run([&] { return Probe(theirs.firstViewId) != nullptr; }));
  CarProbe* copy = Probe(theirs.firstViewId);
  double sent = other->ServerTime();
  // Read back in field order: 3 is the speed, 4, 5 and 6 are the position, so pos.z is 6, then
  // ready and score.
  ASSERT_TRUE(other->SendStream(theirs.firstViewId, {3.0f, 4.0f, 5.0f, 6.0f, false, int32_t(9)}));
  ASSERT_TRUE(Run([&] { return copy->reads > 0; }));
  EXPECT_EQ(copy->speed, 3.0f);
  EXPECT_EQ(copy->pos.z, 6.0f);
  EXPECT_EQ(copy->score, 9);
  EXPECT_FALSE(copy->overrun);
  // The stamp is the sending time on the service's clock, not the time of reading; half a second
  // allows for the two clients' estimates of it.
  EXPECT_NEAR(copy->lastStamp, sent, 0.5);
  EXPECT_EQ(copy->writes, 0);
  // A short packet reads as defaults past its end and says so.
  ASSERT_TRUE(other->SendStream(theirs.firstViewId, {7.0f}));
  ASSERT_TRUE(Run([&] { return copy->reads > 1; }));
  EXPECT_EQ(copy->speed, 7.0f);
  EXPECT_TRUE(copy->overrun);

  // A view sending on change only says nothing while nothing changes.
  car->GetComponent<NetworkView>()->synchronization = dm::ViewSync::UnreliableOnChange;
  int before = mine->writes;
  size_t got = other.rec.streams.size();
  // Half a second of play would bring about ten packets at the default rate, so the single extra
  // one allowed below still tells silence from sending.
  for (int i = 0; i < 30; ++i) engine().Step();
  h->Settle(0.05);
  // The component is still asked for its values even though nothing goes out, so OnSerializeState
  // must not treat being called as having sent.
  EXPECT_GT(mine->writes, before);
  EXPECT_LE(other.rec.streams.size(), got + 1);
}

TEST_F(NetworkTest, ASceneLoadHoldsTheRoomUntilTheSceneStands) {
  Harness::Peer& other = h->Add("Other", "B2");
  ASSERT_TRUE(other->JoinOrCreateRoom("Match", RaceRoom(4, 3)));
  ASSERT_TRUE(h->PumpUntil([&] { return other->InRoom(); }));
  dm::net::ObjectInfo theirs;
  theirs.firstViewId = other->AllocateViewIds(1);
  theirs.prefab = "Bolt";
  theirs.owner = other->LocalActor();
  // The car, the destroyed pickup and the chat line all reach the room before this client joins,
  // so it meets them as the room's past and not as live events.
  ASSERT_TRUE(other->SendInstantiate(theirs));
  ASSERT_TRUE(other->SendDestroy(40));  // the pickup was used up
  ASSERT_TRUE(other->SendRpc(9, "RPCChat", dm::net::RpcTarget::AllBuffered, 0, {"Other", "hello"}));
  // Gives the service time to take all three in before the late joiner arrives.
  h->Settle(0.05);

  ConnectHere();
  hearer->loadOnJoin = "Arena";
  ASSERT_TRUE(Network::JoinRoom("Match"));
  ASSERT_TRUE(Run([&] { return hearer->Has("joined"); }));
  // OnJoinedRoom records "joined" and starts the load in the same callback, so the queue is
  // already held when the wait above returns.
  EXPECT_FALSE(Network::IsMessageQueueRunning());
  ASSERT_TRUE(Run([] { return Network::IsMessageQueueRunning(); }));
  ASSERT_TRUE(Run([&] { return Probe(theirs.firstViewId) != nullptr; }));
  engine().Step();
  EXPECT_EQ(engine().ActiveScene(), "Arena");
  // The car stands in the new scene; the chat line came after the chat's first frame; the used
  // pickup is gone for the late joiner too.
  EXPECT_NE(Probe(theirs.firstViewId), nullptr);
  auto* chat = dm::GameObject::Find("Chat")->GetComponent<ChatProbe>();
  // Exactly one line: the buffered call was neither lost during the load nor run twice.
  ASSERT_EQ(chat->lines.size(), 1u);
  EXPECT_EQ(chat->lines[0], "Other: hello");
  EXPECT_FALSE(chat->lineBeforeStart);
  EXPECT_EQ(dm::GameObject::Find("Pickup"), nullptr);
  EXPECT_EQ(Network::GetView(40), nullptr);

  // The master destroys a scene view; a player may not.
  dmtest::LogCapture log;
  // The other player made the room and is its master, so this client's request for a scene object
  // is refused and the chat stays.
  EXPECT_FALSE(Network::Destroy(dm::GameObject::Find("Chat")));
  EXPECT_NE(dm::GameObject::Find("Chat"), nullptr);

  // Our own chat line: here at once, and everyone else's.
  ASSERT_TRUE(Network::GetView(9)->RPC("RPCChat", dm::net::RpcTarget::AllBuffered, {"Here", "hi"}));
  // No frame has run since the call, so the local copy must have run inside RPC itself.
  EXPECT_EQ(chat->lines.back(), "Here: hi");
  EXPECT_TRUE(Run([&] { return other.rec.Has("rpc:RPCChat:2:\"Here\":\"hi\""); }));
}

TEST_F(NetworkTest, DestroyingLeavingAndTheMastersRoomObjects) {
  Harness::Peer& other = JoinOthersRoom(RaceRoom(4, 3));
  // The other player is master; its helper is a room object here, not ours to run.
  dm::net::ObjectInfo helper;
  // The id comes from the other player's block although the room owns the object, so the owner
  // cannot be worked out from the id.
  helper.firstViewId = other->AllocateViewIds(1);
  helper.prefab = "RaceHelper";
  helper.owner = dm::net::kRoomActor;
  ASSERT_TRUE(other->SendInstantiate(helper));
  dm::net::ObjectInfo theirs;
  theirs.firstViewId = other->AllocateViewIds(1);
  theirs.prefab = "Bolt";
  theirs.owner = other->LocalActor();
  ASSERT_TRUE(other->SendInstantiate(theirs));
  ASSERT_TRUE(Run([&] { return Network::GetView(theirs.firstViewId) != nullptr; }));
  // The helper was sent before the car, so with the car here the helper must be here too.
  NetworkView* hv = Network::GetView(helper.firstViewId);
  ASSERT_NE(hv, nullptr);
  EXPECT_TRUE(hv->IsRoomView());
  // A room object counts as mine only on the master's client, and that is still the other player.
  EXPECT_FALSE(hv->IsMine());
  dmtest::LogCapture log;
  EXPECT_EQ(Network::InstantiateRoomObject("RaceHelper", Vec3(), Quat()), nullptr);

  GameObject* theirCar = Network::GetView(theirs.firstViewId)->gameObject();
  EXPECT_FALSE(Network::Destroy(theirCar)) << "not ours";
  // A frame passes so that a destruction put off to the end of the frame would show.
  engine().Step();
  EXPECT_NE(Network::GetView(theirs.firstViewId), nullptr);
  GameObject* car = Network::Instantiate("Bolt", Vec3(), Quat());
  int id = car->GetComponent<NetworkView>()->viewId;
  ASSERT_TRUE(Run([&] { return other->ObjectOfView(id) != nullptr; }));
  EXPECT_TRUE(Network::Destroy(car));
  // The id is released inside Destroy, before another frame runs; the other side follows once the
  // message arrives.
  EXPECT_EQ(Network::GetView(id), nullptr) << "gone here at once";
  EXPECT_TRUE(Run([&] { return other->ObjectOfView(id) == nullptr; }));

  // The master leaves: its car goes, the helper stays and is ours now.
  ASSERT_TRUE(other->LeaveRoom());
  ASSERT_TRUE(Run([&] { return hearer->Has("master:2"); }));
  EXPECT_TRUE(Network::IsMasterClient());
  engine().Step();
  EXPECT_EQ(Network::GetView(theirs.firstViewId), nullptr);
  ASSERT_NE(Network::GetView(helper.firstViewId), nullptr);
  // The same view answered false while the other player was master. It changes hands with the
  // role, without being made anew.
  EXPECT_TRUE(Network::GetView(helper.firstViewId)->IsMine());
  GameObject* ours = Network::InstantiateRoomObject("RaceHelper", Vec3(), Quat());
  ASSERT_NE(ours, nullptr);
  // The owner is the room and not actor 2, although this client made it; otherwise it would go
  // when its maker leaves.
  EXPECT_EQ(ours->GetComponent<NetworkView>()->OwnerActor(), dm::net::kRoomActor);

  // Leaving the room takes every network object with it.
  ASSERT_TRUE(Network::LeaveRoom());
  ASSERT_TRUE(Run([&] { return hearer->Has("left"); }));
  engine().Step();
  EXPECT_TRUE(Network::Views().empty());
  // Looks by name as well, because an object could outlive its view. Both helpers, the old
  // master's and ours, must be gone.
  EXPECT_EQ(dm::GameObject::Find("RaceHelper"), nullptr);
}

}  // namespace
