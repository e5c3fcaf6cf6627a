// A networked car: the owner's state reaching the others, a remote copy following it, the
// packets a copy refuses, the bounded extrapolation, the ease-or-snap rule and the part
// strengths a newcomer gets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gameplay/car/DetachablePart.h"
#include "online/NetworkCarSync.h"
#include "online/OnlineTemplates.h"
#include "tests/online/online_fixture.h"

namespace {

using dm::MessageInfo;
using dm::Quat;
using dm::StateStream;
using dm::Vec3;
using dmtest::OnlineTest;
namespace net = dm::net;
namespace Network = dm::Network;

// A packet as an owner writes it.
struct Packet {
  float in[5] = {0.5f, 0, 0.25f, 0, 0};
  Vec3 pos{3, 0.6f, 4};
  Quat rot = Quat::Identity();
  Vec3 vel{0, 0, 6};
  float hp = 30, maxHp = 60;
  bool ready = true;
  int32_t score = 3;
  std::vector<net::Value> Values() const {
    StateStream s(true);
    for (float v : in) s.SendNext(v);
    s.SendNext(pos);
    s.SendNext(rot);
    s.SendNext(vel);
    s.SendNext(hp);
    s.SendNext(maxHp);
    s.SendNext(ready);
    s.SendNext(score);
    return s.values();
  }
};

class NetworkCarSyncTest : public OnlineTest {
 protected:
  // A catalogue car as the network makes it, standing here on its own (no room needed): its
  // view has an id, as a car the service made would.
  NetworkCarSync* LocalNetworkCar(int index, Vec3 pos) {
    dm::TemplateRef t = NetworkCarTemplate(GameData::LoadCarPrefab(index));
    EXPECT_TRUE(t);
    dm::GameObject* go = engine().Instantiate(*t, pos, Quat::Identity());
    go->GetComponent<dm::NetworkView>()->viewId = 4242;
    Frames(1);
    return go->GetComponent<NetworkCarSync>();
  }
  static void Read(NetworkCarSync* sync, std::vector<net::Value> values, double stamp) {
    StateStream s(std::move(values));
    MessageInfo info;
    info.timestamp = stamp;
    sync->SerializeState(s, info);
  }
};

TEST_F(NetworkCarSyncTest,
       TheOwnCarStreamsItsStateTellsItsPartsRepairAndWreckAndIsRemadeOnARespawn) {
  // A packet every frame, so the last one sent is the car as it stands when the engine stops.
  dm::Settings::Set("net.stream_rate", "60");
  Peer& other = AddPeer("Other", "B2");
  JoinRoomOf(other, roomstest::DerbyRoom(4));
  dm::GameObject* spot = dm::CreateObject("Spawn");
  spot->transform().SetPosition({0, 0.2f, 0});
  GameData::SetPlayerCar(kBolt);
  dm::VehicleController* car = CarSpawner::SpawnPlayerOnline(&spot->transform());
  ASSERT_TRUE(car);
  auto* sync = car->GetComponent<NetworkCarSync>();
  ASSERT_TRUE(sync) << "the car came from the service's pool, with its network parts";
  const int id = sync->view()->viewId;
  EXPECT_TRUE(sync->IsMine());
  EXPECT_EQ(dm::VehicleSceneManager::Get().activePlayerVehicle.get(), car);
  ASSERT_TRUE(Run([&] { return !other.rec.spawned.empty(); }));
  EXPECT_EQ(other.rec.spawned.back().prefab, "Bolt");
  EXPECT_EQ(other.rec.spawned.back().firstViewId, id);

  Frames(1);
  EXPECT_EQ(car->gameObject()->name, "Bolt" + std::to_string(id)) << "named for the calls";
  sync->isReady = true;
  sync->score = 7;
  car->rigid()->SetVelocity({0, 0, 8});
  // Packets of the moving car: each frame's stands somewhere else.
  const int before = other.Streams(id);
  ASSERT_TRUE(Run([&] { return other.Streams(id) >= before + 5; }));
  // The engine stands still now: the last packet it sent is the car as it stands.
  const Vec3 pos = car->transform()->position();
  const Vec3 vel = car->rigid()->velocity();
  auto floatAt = [](const net::StreamPacket* p, size_t i) { return *net::AsFloat(p->values[i]); };
  ASSERT_TRUE(Run(
      [&] {
        const net::StreamPacket* p = other.LastStream(id);
        return p && std::fabs(floatAt(p, 5) - pos.x) < 1e-4f &&
               std::fabs(floatAt(p, 7) - pos.z) < 1e-4f;
      },
      3, 0));
  const net::StreamPacket* p = other.LastStream(id);
  ASSERT_EQ(p->values.size(), 19u);
  EXPECT_NEAR(floatAt(p, 6), pos.y, 1e-4f);
  EXPECT_NEAR(floatAt(p, 12), vel.x, 1e-4f);
  EXPECT_NEAR(floatAt(p, 13), vel.y, 1e-4f);
  EXPECT_NEAR(floatAt(p, 14), vel.z, 1e-4f);
  EXPECT_GT(vel.z, 5) << "the car is moving";
  CarHealth* health = Health(car);
  EXPECT_FLOAT_EQ(floatAt(p, 15), health->CarHp());
  EXPECT_FLOAT_EQ(floatAt(p, 16), health->originalCarHP);
  EXPECT_EQ(net::AsBool(p->values[17]), std::optional<bool>(true));
  EXPECT_EQ(net::AsInt(p->values[18]), std::optional<int32_t>(7));
  EXPECT_EQ(p->sender, Network::LocalPlayer()->actor);

  // A newcomer gets the strengths of the car's parts, from this client too.
  Peer& late = AddPeer("Late", "C3");
  JoinAsPeer(late);
  ASSERT_TRUE(Run([&] { return late.Call("UpdateDetachables") != nullptr; }));
  const net::RpcCall* parts = late.Call("UpdateDetachables");
  EXPECT_EQ(parts->viewId, id);
  auto* strengths = std::get_if<net::FloatArray>(&parts->args.at(0));
  ASSERT_TRUE(strengths);
  EXPECT_EQ(strengths->size(), sync->parts.size());
  EXPECT_FALSE(sync->parts.empty());

  // The own repair and wreck go to the others under the car's name.
  health->RepairCar();
  health->WreckCar();
  ASSERT_TRUE(Run([&] { return other.Call("RPCWreck") != nullptr; }));
  ASSERT_TRUE(other.Call("RPCRepair"));
  EXPECT_EQ(net::ToText(other.Call("RPCRepair")->args.at(0)),
            "\"" + car->gameObject()->name + "\"");
  EXPECT_EQ(net::ToText(other.Call("RPCWreck")->args.at(0)), "\"" + car->gameObject()->name + "\"");

  // A respawn is a new car under a new view id; the old one goes everywhere first (the service
  // holds one live car per player).
  CarSpawner::RespawnPlayerOnline();
  dm::VehicleController* again = dm::VehicleSceneManager::Get().activePlayerVehicle.get();
  ASSERT_TRUE(again && again != car);
  const int newId = again->GetComponent<dm::NetworkView>()->viewId;
  EXPECT_NE(newId, id);
  ASSERT_TRUE(Run([&] { return other.rec.spawned.back().firstViewId == newId; }));
  EXPECT_EQ(other.rec.destroyed, std::vector<int>{id});
}

TEST_F(NetworkCarSyncTest, ARemoteCopyFollowsItsOwnersStreamAndIsWreckedOnlyByItsOwner) {
  Peer& owner = AddPeer("Owner", "B2");
  JoinRoomOf(owner, roomstest::DerbyRoom(4));
  net::ObjectInfo car;
  car.firstViewId = owner->AllocateViewIds(1);
  car.prefab = "Rook";
  car.owner = owner->LocalActor();
  car.pos[1] = 0.6f;
  ASSERT_TRUE(owner->SendInstantiate(car));
  const int id = car.firstViewId;
  ASSERT_TRUE(Run([&] { return Network::GetView(id) != nullptr; }));
  dm::GameObject* copy = Network::GetView(id)->gameObject();
  auto* sync = copy->GetComponent<NetworkCarSync>();
  ASSERT_TRUE(sync);
  Frames(1);
  EXPECT_FALSE(sync->IsMine());
  EXPECT_EQ(sync->OwnerNickName(), "Owner");
  EXPECT_EQ(sync->OwnerUserId(), "B2");

  // The owner drives 6 m/s along x for a second, then stands at x = 6, streaming as it goes.
  Packet pk;
  pk.pos = {0, 0.6f, 0};
  int k = 0;
  auto drive = [&] {
    const bool moving = k < 50;
    pk.pos.x = std::min(k, 50) * 0.12f;
    pk.vel = moving ? Vec3(6, 0, 0) : Vec3::Zero();
    pk.in[0] = moving ? 1.0f : 0.0f;
    ++k;
    // A packet every three frames (20 a second of the match's time), each read here before
    // the match goes on.
    // A stream is unreliable: on a loaded machine a packet may be lost on the way, and the
    // owner's next one stands in for it.
    const double before = sync->currentPacketTime;
    bool read = false;
    for (int tries = 0; tries < 5 && !read; ++tries) {
      EXPECT_TRUE(owner->SendStream(id, pk.Values()));
      read = Run([&] { return sync->currentPacketTime != before; }, 1, 0);
    }
    EXPECT_TRUE(read) << k;
    for (int f = 0; f < 3; ++f) engine().Step();
  };
  while (k <= 60) drive();
  const Vec3 target{6, 0.6f, 0};
  auto flat = [](Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
  EXPECT_TRUE(Run([&] {
    drive();
    return flat(copy->transform().position(), target) < 0.3f;
  })) << "at "
      << copy->transform().position().x << ", " << copy->transform().position().z;
  EXPECT_LT(std::fabs(copy->transform().position().y - target.y), 0.6f);
  EXPECT_LT(copy->GetComponent<dm::Rigidbody>()->velocity().Length(), 1.5f);
  EXPECT_EQ(copy->name, "Rook" + std::to_string(id));
  auto* controller = copy->GetComponent<dm::VehicleController>();
  EXPECT_TRUE(controller->externalController);
  EXPECT_FALSE(controller->canControl);
  EXPECT_FLOAT_EQ(controller->throttleInput, 0);
  EXPECT_FLOAT_EQ(controller->steerInput, 0.25f);
  CarHealth* health = copy->GetComponent<CarHealth>();
  ASSERT_TRUE(health);
  EXPECT_FLOAT_EQ(health->CarHp(), 30);
  EXPECT_FLOAT_EQ(health->originalCarHP, 60);
  EXPECT_TRUE(sync->isReady);
  EXPECT_EQ(sync->score, 3);
  EXPECT_LE(sync->lag, NetworkCarSync::kMaxExtrapolationLag);

  // A wreck under another car's name changes nothing; the owner's under this one wrecks it.
  ASSERT_TRUE(owner->SendRpc(id, "RPCWreck", net::RpcTarget::Others, 0, {"Nobody7", ""}));
  Run([] { return false; }, 0.2);
  EXPECT_FALSE(health->isWrecked);
  ASSERT_TRUE(owner->SendRpc(id, "RPCWreck", net::RpcTarget::Others, 0, {copy->name, ""}));
  EXPECT_TRUE(Run([&] { return health->isWrecked; }));
}

TEST_F(NetworkCarSyncTest, APacketWithAValueThatIsNotANumberOrOfTheWrongShapeIsNeverApplied) {
  NetworkCarSync* sync = LocalNetworkCar(kBolt, {0, 0.2f, 0});
  ASSERT_TRUE(sync && sync->carController);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<std::vector<net::Value>()> values;
  };
  const Case cases[] = {
      {"position",
       [&] {
         Packet p;
         p.pos.x = nan;
         return p.Values();
       }},
      {"rotation",
       [&] {
         Packet p;
         p.rot = Quat(inf, 0, 0, 0);
         return p.Values();
       }},
      {"rotation of no length",
       [&] {
         Packet p;
         p.rot = Quat(0, 0, 0, 0);
         return p.Values();
       }},
      {"velocity",
       [&] {
         Packet p;
         p.vel.y = -inf;
         return p.Values();
       }},
      {"health",
       [&] {
         Packet p;
         p.hp = nan;
         return p.Values();
       }},
      {"maximum health",
       [&] {
         Packet p;
         p.maxHp = inf;
         return p.Values();
       }},
      {"throttle",
       [&] {
         Packet p;
         p.in[0] = nan;
         return p.Values();
       }},
      {"a short packet",
       [&] {
         auto v = Packet().Values();
         v.resize(10);
         return v;
       }},
      {"a value of another type",
       [&] {
         auto v = Packet().Values();
         v[5] = int32_t(3);
         return v;
       }},
  };
  dm::Rigidbody* rb = sync->rigid.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec3 target = sync->correctPlayerPos, vel = rb->velocity();
    const float hp = sync->carHp, gas = sync->gasInput;
    Read(sync, c.values(), Network::Time());
    EXPECT_EQ(sync->correctPlayerPos, target);
    EXPECT_EQ(rb->velocity(), vel);
    EXPECT_FLOAT_EQ(sync->carHp, hp);
    EXPECT_FLOAT_EQ(sync->gasInput, gas);
    EXPECT_FALSE(sync->isReady);
    sync->Follow(0.02f);
    EXPECT_TRUE(sync->transform()->position().IsFinite());
    EXPECT_TRUE(sync->transform()->rotation().IsFinite());
  }
  // A sound one is taken whole.
  Read(sync, Packet().Values(), Network::Time());
  EXPECT_NEAR(sync->correctPlayerPos.x, 3, 1e-3f);
  EXPECT_FLOAT_EQ(sync->carHp, 30);
  EXPECT_TRUE(sync->isReady);
  EXPECT_EQ(sync->score, 3);
}

TEST_F(NetworkCarSyncTest, APacketIsExtrapolatedByItsAgeButNeverByMoreThanTheLagBound) {
  NetworkCarSync* sync = LocalNetworkCar(kBolt, {0, 0.2f, 0});
  ASSERT_TRUE(sync);
  const float cap = NetworkCarSync::kMaxExtrapolationLag;
  struct Case {
    const char* what;
    double age;  // now minus the send time
    float expectLag;
  } cases[] = {{"fresh", 0.0, 0},
               {"a tenth of a second old", 0.1, 0.1f},
               {"held up for a minute", 60, cap},
               {"sent 'in the future'", -1000, cap},
               {"a send time that is not a number", std::numeric_limits<double>::quiet_NaN(), -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Packet p;
    p.pos = {1, 0.5f, 2};
    p.vel = {0, 0, 10};
    const Vec3 before = sync->correctPlayerPos;
    Read(sync, p.Values(), Network::Time() - c.age);
    if (c.expectLag < 0) {
      EXPECT_EQ(sync->correctPlayerPos, before) << "the packet is refused";
      continue;
    }
    EXPECT_NEAR(sync->lag, c.expectLag, 2e-3f);
    EXPECT_NEAR(sync->correctPlayerPos.z, 2 + 10 * c.expectLag, 0.02f);
    EXPECT_NEAR(sync->correctPlayerPos.x, 1, 1e-5f);
  }
}

TEST_F(NetworkCarSyncTest, ACopyEasesTowardsAnOwnerCloserThanTenUnitsAndJumpsToOneFarther) {
  NetworkCarSync* sync = LocalNetworkCar(kBolt, {0, 0.2f, 0});
  ASSERT_TRUE(sync);
  struct Case {
    float distance;
    double last, current, sinceLast;
    float expectX;  // after one step of 0.02 s
  } cases[] = {
      {9.99f, 10, 10.1, 0.05, 9.99f * 0.02f * 0.7f},         // 0.07 s of a 0.1 s interval gone
      {9.99f, 0, 500, 0.02, 9.99f * 0.02f * (0.04f / 500)},  // the first packet barely moves it
      {9.99f, 7, 7, 0, 9.99f},                               // two packets at once: all the way
      {10, 10, 10.1, 0, 10},                                 // ten or more: a jump
      {25, 10, 10.1, 0, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    sync->rigid->SetPosition({0, 0.2f, 0});
    sync->correctPlayerPos = {c.distance, 0.2f, 0};
    sync->correctPlayerRot = Quat::Identity();
    sync->lastPacketTime = c.last;
    sync->currentPacketTime = c.current;
    sync->currentTime = static_cast<float>(c.sinceLast);
    sync->Follow(0.02f);
    EXPECT_NEAR(sync->transform()->position().x, c.expectX, 1e-4f);
  }
}

TEST_F(NetworkCarSyncTest, ReceivedPartStrengthsLandAfterAThirdOfASecondOnThePartsThatExist) {
  NetworkCarSync* sync = LocalNetworkCar(kBolt, {0, 0.2f, 0});
  ASSERT_TRUE(sync);
  const size_t n = sync->parts.size();
  ASSERT_GE(n, 2u);
  std::vector<float> before;
  for (auto& p : sync->parts) before.push_back(p->strength);

  // Longer than the car's list: only the parts that exist take a value.
  net::FloatArray longer(n + 3, 60);
  sync->UpdateDetachables(longer);
  dm::Engine::Get().RunFor(0.2);
  for (size_t i = 0; i < n; ++i) EXPECT_FLOAT_EQ(sync->parts[i]->strength, before[i]) << i;
  dm::Engine::Get().RunFor(0.15);
  for (size_t i = 0; i < n; ++i) EXPECT_NEAR(sync->parts[i]->strength, 60 - 0.05f, 1e-4f) << i;

  // Shorter: the rest keep what they had (but for the light touch every part gets).
  net::FloatArray shorter{80};
  sync->UpdateDetachables(shorter);
  dm::Engine::Get().RunFor(0.35);
  EXPECT_NEAR(sync->parts[0]->strength, 80 - 0.05f, 1e-4f);
  for (size_t i = 1; i < n; ++i) EXPECT_NEAR(sync->parts[i]->strength, 60 - 0.05f, 0.2f) << i;
}

}  // namespace
