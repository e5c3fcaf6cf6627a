// What the game adds to the bot driver: the nearest-waypoint jump and skip, and the chase
// target's choice.
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class VehicleAiMembersTest : public RaceTest {
 protected:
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

TEST_F(VehicleAiMembersTest, ClosestWaypointJumpWrapsIntoTheNextLap) {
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

TEST_F(VehicleAiMembersTest, ChaseTargetsAreTheFarthestAndKeptUntilTheirTimerRunsOut) {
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
