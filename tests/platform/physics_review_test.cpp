// Physics cases where game code changes the world from inside the world's own passes.
#include <cmath>

#include "platform/physics.h"
#include "tests/support/engine_fixture.h"

using namespace dm;

namespace {

class PhysicsReviewTest : public dmtest::EngineTest {
 protected:
  GameObject* Box(const std::string& name, Vec3 pos, float mass, Transform* parent = nullptr) {
    GameObject* g = CreateObject(name, parent);
    g->transform().SetPosition(pos);
    g->AddComponent<BoxCollider>();
    if (mass > 0) g->AddComponent<Rigidbody>()->SetMass(mass);
    return g;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) PhysicsWorld::Get().StepWorld(0.02f);
  }
};

// Two parts hung on weak joints break off in the same step; the first one's handler takes the
// second part out of play, which lets go of its joint before the world gets to it.
TEST_F(PhysicsReviewTest, AJointTakenOutByAnotherJointsBreakHandlerIsLeftAlone) {
  GameObject* first = Box("First", {-3, 5, 0}, 10);
  GameObject* second = Box("Second", {3, 5, 0}, 10);
  auto* j1 = first->AddComponent<FixedJoint>();
  auto* j2 = second->AddComponent<FixedJoint>();
  j1->breakForce = 20;  // each part weighs 98 N
  j2->breakForce = 20;
  int firstBroke = 0, secondBroke = 0;
  j1->onBreak.Add([&](float) {
    ++firstBroke;
    second->SetActive(false);
  });
  j2->onBreak.Add([&](float) { ++secondBroke; });
  PhysicsWorld::Get();
  engine().RunFor(0.5);
  EXPECT_EQ(firstBroke, 1);
  EXPECT_EQ(secondBroke, 0);  // it was out of play when the world looked at it
  EXPECT_FALSE(j2->broken());
  EXPECT_LT(first->transform().position().y, 5);
}

// A car whose bumpers sit on another layer than its body: the bumpers ride along on their own.
// Moving the body onto the bumpers' layer makes every bumper part of the body's shape.
TEST_F(PhysicsReviewTest, EveryColliderJoinsItsBodyWhenTheBodyMovesOntoItsLayer) {
  GameObject* car = Box("Car", {0, 10, 0}, 1);
  GameObject* front = Box("Front", {0, 10, 2}, 0, &car->transform());
  GameObject* back = Box("Back", {0, 10, 4}, 0, &car->transform());
  front->layer = 8;
  back->layer = 8;
  auto* body = car->GetComponent<Rigidbody>();
  PhysicsWorld::Get().SyncTransforms();
  EXPECT_NEAR(body->centerOfMass().z, 0, 1e-4f);  // the bumpers don't weigh in yet
  car->layer = 8;
  Steps(1);
  // Three equal boxes at z 0, 2 and 4.
  EXPECT_NEAR(body->centerOfMass().z, 2, 1e-3f);
}

}  // namespace
