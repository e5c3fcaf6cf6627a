// Track pieces and the bot driver's members, on hand-made objects.
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class TrackTest : public RaceTest {
 protected:
  // A container with `gates` gates in a row along +z; gate 0 holds `startChildren` children, then
  // (when `slots` > 0) the start slots' marker with that many slots.
  CheckPointsContainer* MakeTrack(int gates, int startChildren, int slots = 0) {
    dm::BuildBatch batch;
    dm::GameObject* root = dm::CreateObject("Track");
    for (int i = 0; i < gates; ++i) {
      dm::GameObject* g = dm::CreateObject("Gate" + std::to_string(i), &root->transform());
      g->transform().SetPosition({0, 0, 20.0f * static_cast<float>(i)});
      g->AddComponent<dm::BoxCollider>()->SetTrigger(true);
      g->AddComponent<CheckPointTrigger>();
      if (i != 0) continue;
      for (int k = 0; k < startChildren; ++k)
        dm::CreateObject("Child" + std::to_string(k), &g->transform());
      if (slots == 0) continue;
      dm::GameObject* marker = dm::CreateObject("StartSlots", &g->transform());
      marker->AddComponent<StartPoints>();
      for (int k = 0; k < slots; ++k)
        dm::CreateObject("Slot" + std::to_string(k), &marker->transform());
    }
    return root->AddComponent<CheckPointsContainer>();
  }

  // A bot with a waypoint container of points along +x.
  VehicleAiMembers* MakeBot(int waypoints) {
    dm::BuildBatch batch;
    dm::GameObject* wps = dm::CreateObject("WPs");
    for (int i = 0; i < waypoints; ++i)
      dm::CreateObject("WP", &wps->transform())
          ->transform()
          .SetPosition({10.0f * static_cast<float>(i), 0, 0});
    auto* container = wps->AddComponent<dm::WaypointsContainer>();
    dm::TemplateRef t = engine().LoadTemplate("ReadyCars/Bolt");
    dm::VehicleController* car = dm::VehicleSceneManager::SpawnVehicle(
        *t, {0, 0.1f, 0}, dm::Quat::Identity(), false, true, true);
    auto* ai = car->gameObject()->AddComponent<dm::VehicleAiController>();
    ai->waypointsContainer = container;
    return VehicleAiMembers::Of(ai);
  }
};

TEST_F(TrackTest, GatesWrapAndTheFirstRespawnPointIsAnAuthoredChild) {
  CheckPointsContainer* two = MakeTrack(5, 2);
  ASSERT_EQ(two->checkpoints.size(), 5u);
  EXPECT_EQ(two->GateCount(), 5);
  auto gate = [two](int i) { return &two->checkpoints[i]->transform(); };
  EXPECT_EQ(two->GetNextPoint(gate(4)), gate(0));
  EXPECT_EQ(two->GetNextPoint(gate(1)), gate(2));
  EXPECT_EQ(two->GetNextPoint(two->transform()), nullptr);
  EXPECT_EQ(two->GetFirstRespawnPoint()->gameObject()->name, "Child1");
  // A start gate with a single child: that child, not the gate's own inner volume.
  CheckPointsContainer* one = MakeTrack(3, 1);
  EXPECT_EQ(one->GetFirstRespawnPoint()->gameObject()->name, "Child0");
  // Every gate made its inner player volume at 1.25 times its box and doubled its own width.
  auto* trigger = one->checkpoints[1]->GetComponent<CheckPointTrigger>();
  EXPECT_EQ(trigger->playerCol->size(), Vec3(1.25f, 1.25f, 1.25f));
  EXPECT_EQ(trigger->col->size(), Vec3(2, 1, 1));
}

TEST_F(TrackTest, AGateOrSlotThatIsGoneReadsAsEmpty) {
  CheckPointsContainer* track = MakeTrack(3, 1, 1);
  ASSERT_EQ(track->startPoints.size(), 1u);
  dm::GameObject* slot = track->startPoints[0].get();
  EXPECT_EQ(slot->name, "Slot0");
  EXPECT_EQ(track->StartPoint(0), &slot->transform());
  EXPECT_EQ(track->StartPoint(1), nullptr);
  EXPECT_EQ(track->StartPoint(-1), nullptr);

  dm::Transform* first = &track->checkpoints[1]->transform();
  dm::Destroy(track->checkpoints[2].get());
  dm::Destroy(slot);
  Frames(1);
  EXPECT_FALSE(track->checkpoints[2]);
  EXPECT_EQ(track->GetNextPoint(first), nullptr) << "the next gate is gone";
  EXPECT_EQ(track->StartPoint(0), nullptr) << "the slot is gone";
}

TEST_F(TrackTest, ClosestWaypointJumpWrapsIntoTheNextLap) {
  VehicleAiMembers* bot = MakeBot(5);
  struct Case {
    Vec3 pos;
    int index, lap;
  };
  for (Case c : {Case{{1, 0, 0}, 1, 0}, Case{{21, 0, 3}, 3, 0}, Case{{41, 0, 0}, 0, 1}}) {
    bot->ai()->lap = 0;
    bot->FindClosestWP(c.pos);
    EXPECT_EQ(bot->ai()->currentWaypointIndex, c.index) << c.pos.x;
    EXPECT_EQ(bot->ai()->lap, c.lap) << c.pos.x;
  }
  // Nearer to the next waypoint than to the current one: skip ahead, no lap counted.
  bot->ai()->currentWaypointIndex = 0;
  bot->transform()->SetPosition({6, 0.1f, 0});
  bot->CheckClosestNextWP();
  EXPECT_EQ(bot->ai()->currentWaypointIndex, 1);
}

TEST_F(TrackTest, ChaseTargetsAreTheFarthestAndKeptUntilTheirTimerRunsOut) {
  VehicleAiMembers* bot = MakeBot(2);
  dm::VehicleAiController* ai = bot->ai();
  auto target = [](const char* name, Vec3 p, const char* tag = "Player") {
    dm::GameObject* g = dm::CreateObject(name);
    g->transform().SetPosition(p);
    g->tag = tag;
    return g;
  };
  dm::GameObject* a = target("A", {0, 0, 50});
  dm::GameObject* b = target("B", {50, 0, 0});  // as far as A: the earlier one wins
  dm::GameObject* near = target("Near", {0, 0, 10});
  dm::GameObject* other = target("Other", {0, 0, 90}, "Untagged");
  EXPECT_EQ(bot->GetFarestEnemy({a, b, near}), a);
  EXPECT_EQ(bot->GetFarestEnemy({}), nullptr);

  ai->targetsInZone = {near, other};
  ai->updateTargets = true;
  bot->CheckTargets();
  EXPECT_EQ(ai->targetChase.get(), near);  // the untagged one is dropped
  EXPECT_EQ(ai->targetsInZone.size(), 1u);
  EXPECT_GE(bot->chaseTimer, 15);
  EXPECT_LE(bot->chaseTimer, 60);
  // A farther target joins: the current one stays while its timer runs.
  ai->targetsInZone.push_back(a);
  ai->updateTargets = true;
  bot->CheckTargets();
  EXPECT_EQ(ai->targetChase.get(), near);
  bot->chaseTimer = 0;
  ai->updateTargets = true;
  bot->CheckTargets();
  EXPECT_EQ(ai->targetChase.get(), a);
  // Nothing in range: no target, and 30 s before the next choice.
  ai->targetsInZone.clear();
  ai->updateTargets = true;
  bot->CheckTargets();
  EXPECT_EQ(ai->targetChase.get(), nullptr);
  EXPECT_FLOAT_EQ(bot->chaseTimer, 30);
}

}  // namespace
}  // namespace dmtest
