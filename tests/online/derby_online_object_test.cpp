// The arena machines online: the master runs them and streams their parts, the others keep
// theirs off and follow the stream, a new master takes over from the start; offline the
// networked side goes; every arena map gives its machines their views.
#include <gtest/gtest.h>

#include <limits>

#include "content/map_builder.h"
#include "content/map_file.h"
#include "online/DerbyOnlineObject.h"
#include "tests/online/online_fixture.h"

namespace {

using dm::Quat;
using dm::StateStream;
using dm::Vec3;
using dmtest::OnlineTest;
namespace net = dm::net;
namespace Network = dm::Network;

// The id that ties the two sides together: BuildMachine puts it on the view, the peers stream to
// it, and their received packets are looked up by it.
constexpr int kMachineView = 1000;

// A machine that swings its arm while it runs, and counts its resets.
struct SwingingMachine : dm::Component, IDerbyObject {
  dm::Ref<dm::GameObject> arm;
  // Seconds the machine's own logic has run. Only OnUpdate changes it, so 0 proves that it never
  // ran.
  float t = 0;
  int resets = 0;
  // Switching the component itself is enough: a disabled one gets no OnUpdate, so the arm and `t`
  // both stand still.
  void EnableMe(bool f) override { SetEnabled(f); }
  bool IsEnabled() override { return enabled(); }
  void ResetMe() override { ++resets; }
  void OnUpdate() override {
    t += dm::Time::deltaTime();
    // The arm's x equals `t`, so it grows with every running frame; the takeover test reads that
    // growth out of the stream.
    arm->transform().SetLocalPosition({t, 1, 0});
    arm->transform().SetLocalRotation(Quat::Euler(0, t * 30, 0));
  }
};

class DerbyOnlineObjectTest : public OnlineTest {
 protected:
  // The arena's machine: an arm, a wheel with a kinematic body and a dust effect, with the
  // scene's view.
  void BuildMachine() {
    dm::BuildBatch batch;
    root = dm::CreateObject("Excavator");
    dm::GameObject* arm = dm::CreateObject("Arm", &root->transform());
    dm::GameObject* wheel = dm::CreateObject("Wheel", &arm->transform());
    wheel->AddComponent<dm::BoxCollider>()->SetSize({1, 2, 2});
    auto* rb = wheel->AddComponent<dm::Rigidbody>();
    rb->SetKinematic(true);
    dm::GameObject* dust = dm::CreateObject("Dust", &root->transform());
    dust->SetActive(false);
    machine = root->AddComponent<SwingingMachine>();
    machine->arm = arm;
    root->AddComponent<dm::NetworkView>()->viewId = kMachineView;
    online = root->AddComponent<DerbyOnlineObject>();
    // These lists fix the packet's layout, which Packet() mirrors: rotation then position of each
    // transform, the same for each body, then one flag per effect.
    online->transforms = {arm};
    online->rbs = {rb};
    online->particles = {dust};
  }
  // Flattens to 15 values: 4 + 3 for the arm, 4 + 3 for the wheel, 1 for the dust. The arm's x is
  // therefore at index 4.
  static std::vector<net::Value> Packet(Quat armRot, Vec3 armPos, Vec3 wheelPos, bool dust) {
    StateStream s(true);
    s.SendNext(armRot);
    s.SendNext(armPos);
    s.SendNext(Quat::Identity());
    s.SendNext(wheelPos);
    s.SendNext(dust);
    return s.values();
  }
  dm::GameObject* Arm() { return online->transforms[0].get(); }
  dm::GameObject* root = nullptr;
  SwingingMachine* machine = nullptr;
  DerbyOnlineObject* online = nullptr;
};

TEST_F(DerbyOnlineObjectTest, OnlyTheMasterRunsTheMachineAndTheOthersFollowItsStream) {
  Peer& master = AddPeer("Master", "B2");
  JoinRoomOf(master, roomstest::DerbyRoom(4));
  BuildMachine();
  Frames(3);
  EXPECT_FALSE(machine->IsEnabled()) << "this client is not the master";
  EXPECT_EQ(machine->resets, 0);
  // A single OnUpdate would already have lifted the arm to y = 1, so zero also rules out a short
  // run before the machine was switched off.
  EXPECT_EQ(Arm()->transform().position(), Vec3::Zero()) << "no packet yet: it holds its pose";

  const Quat turned = Quat::Euler(0, 90, 0);
  // The wheel sits at the arm's origin, so merely being carried along would leave it at y = 1.
  // Sending y = 2 shows that the body takes its own pose from the packet.
  ASSERT_TRUE(master->SendStream(kMachineView, Packet(turned, {5, 1, 0}, {5, 2, 0}, true)));
  ASSERT_TRUE(Run([&] {
    return Vec3::Distance(Arm()->transform().position(), {5, 1, 0}) < 0.01f;
  })) << "the arm eases towards the master's";
  EXPECT_LT(Quat::Angle(Arm()->transform().rotation(), turned), 1.0f);
  EXPECT_LT(Vec3::Distance(online->rbs[0]->position(), {5, 2, 0}), 1e-4f);
  EXPECT_TRUE(online->particles[0]->activeSelf());
  EXPECT_FALSE(machine->IsEnabled());
  EXPECT_EQ(machine->t, 0) << "its own logic never ran here";

  // A packet of another machine's shape is not this one's.
  std::vector<net::Value> shorter = Packet(Quat::Identity(), {0, 0, 0}, {0, 0, 0}, false);
  // Drops the dust flag, leaving 14 values. What remains would pull the arm back to the origin, so
  // even a partly applied packet would show.
  shorter.pop_back();
  ASSERT_TRUE(master->SendStream(kMachineView, shorter));
  // The condition is never met, so this spends the whole 0.2 s, giving a wrongly accepted packet
  // time to move the arm.
  Run([] { return false; }, 0.2);
  EXPECT_LT(Vec3::Distance(Arm()->transform().position(), {5, 1, 0}), 0.01f);
  EXPECT_TRUE(online->particles[0]->activeSelf());
}

TEST_F(DerbyOnlineObjectTest, WhenTheMasterLeavesTheNextOneRunsTheMachineFromItsStart) {
  Peer& master = AddPeer("Master", "B2");
  JoinRoomOf(master, roomstest::DerbyRoom(4));
  Peer& third = AddPeer("Third", "C3");
  // Joins after this client, so that this client is the one to become master when the first
  // leaves.
  JoinAsPeer(third);
  BuildMachine();
  Frames(3);
  ASSERT_FALSE(machine->IsEnabled());

  ASSERT_TRUE(master->LeaveRoom());
  ASSERT_TRUE(Run([] { return Network::IsMasterClient(); }));
  Frames(2);
  EXPECT_TRUE(machine->IsEnabled()) << "the new master runs it";
  EXPECT_EQ(machine->resets, 1) << "from its start";
  // The machine goes on and its stream reaches the one who follows now.
  ASSERT_TRUE(Run([&] { return third.Streams(kMachineView) >= 2; }));
  const net::StreamPacket* first = third.LastStream(kMachineView);
  ASSERT_EQ(first->values.size(), 15u);
  // Index 4 is the arm's x, after the four rotation values. It is copied as a number, so later
  // packets are compared with this moment.
  const float x0 = *net::AsFloat(first->values[4]);
  ASSERT_TRUE(Run([&] { return *net::AsFloat(third.LastStream(kMachineView)->values[4]) > x0; }));
  EXPECT_EQ(third.LastStream(kMachineView)->sender, Network::LocalPlayer()->actor);
  EXPECT_GT(machine->t, 0);
  EXPECT_EQ(machine->resets, 1) << "reset once, when it took over";
}

TEST_F(DerbyOnlineObjectTest, OfflineTheMachineLosesItsNetworkedSideAndWaitsForThePlayer) {
  // Set before the machine is built, so its components start up in offline mode.
  SessionData::Instance()->MultiplayerMode = false;
  {
    // Spans BuildMachine's own batch, so DerbyObject is added as part of the same build.
    dm::BuildBatch batch;
    BuildMachine();
    root->AddComponent<DerbyObject>();
  }
  Frames(2);
  EXPECT_FALSE(root->GetComponent<DerbyOnlineObject>());
  EXPECT_FALSE(root->GetComponent<dm::NetworkView>());
  EXPECT_FALSE(machine->IsEnabled()) << "asleep until the player's car comes near";
}

TEST_F(DerbyOnlineObjectTest, EveryArenaMachineHasItsOwnViewAndItsPartsListed) {
  for (const char* map : {"Derby_Arena", "Derby_Pit"}) {
    SCOPED_TRACE(map);
    {
      dm::BuildBatch batch;
      content::BuildMapWorld(content::ReadMapFile(map));
    }
    Frames(1);
    std::vector<int> ids;
    for (DerbyOnlineObject* o : engine().FindObjectsOfType<DerbyOnlineObject>()) {
      ASSERT_TRUE(o->Machine()) << o->gameObject()->name;
      EXPECT_FALSE(o->transforms.empty());
      for (auto& t : o->transforms) EXPECT_TRUE(t);
      ids.push_back(o->GetComponent<dm::NetworkView>()->viewId);
    }
    // With no machines the loop below would check nothing and pass.
    ASSERT_FALSE(ids.empty());
    // The search promises no order. Once sorted, the ids must run from the base without gaps, so a
    // duplicate fails too: base, base gives base where base + 1 is due.
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i)
      EXPECT_EQ(ids[i], content::kArenaMachineViewIds + static_cast<int>(i));
    // Removes the whole map through each machine's root; otherwise the next map's search would
    // also find these machines, whose ids start at the same base.
    for (auto* o : engine().FindObjectsOfType<DerbyOnlineObject>())
      dm::Destroy(o->transform()->root()->gameObject());
    Frames(1);
  }
}

}  // namespace
