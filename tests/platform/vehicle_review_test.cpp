// The vehicle kit holding on to things of the world that can go away.
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "tests/support/engine_fixture.h"

using namespace dm;

namespace {

using VehicleReviewTest = dmtest::EngineTest;

// A wheel keeps its last ground hit between steps; while the match is paused no step runs, so
// a ramp destroyed meanwhile must read as gone, not as a collider that is no longer there.
TEST_F(VehicleReviewTest, AWheelsGroundHitLetsGoOfADestroyedCollider) {
  GameObject* ramp = CreateObject("Ramp");
  ramp->transform().SetPosition({0, -0.5f, 0});
  ramp->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
  GameObject* car = CreateObject("Car");
  car->transform().SetPosition({0, 0.4f, 0});
  car->AddComponent<Rigidbody>()->SetKinematic(true);
  GameObject* w = CreateObject("FL", &car->transform());
  auto* wheel = w->AddComponent<WheelCollider>();
  engine().RunFor(0.2);
  WheelHit hit;
  ASSERT_TRUE(wheel->GetGroundHit(hit));
  ASSERT_TRUE(hit.collider);
  EXPECT_EQ(hit.collider->gameObject(), ramp);

  engine().SetTimeScale(0);
  Destroy(ramp);
  Frames(2);
  ASSERT_TRUE(wheel->GetGroundHit(hit));  // no step since: the wheel still stands where it was
  EXPECT_FALSE(hit.collider);
  EXPECT_FALSE(wheel->hit().collider);
}

// A map with nothing to walk on gives no mesh, and says so in one line, however it got there.
TEST_F(VehicleReviewTest, ANavigationMeshThatCannotBeBakedSaysSoOnce) {
  GameObject* pole = CreateObject("Pole");
  pole->AddComponent<SphereCollider>();  // a static shape the baker does not walk on
  GameObject* trigger = CreateObject("Zone");
  trigger->AddComponent<BoxCollider>()->SetTrigger(true);
  struct Case {
    const char* what;
    std::vector<Collider*> colliders;
  };
  const Case cases[] = {
      {"no colliders", {}},
      {"no box or mesh", {pole->GetComponent<Collider>()}},
      {"only a trigger", {trigger->GetComponent<Collider>()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dmtest::LogCapture log;
    NavMesh mesh;
    EXPECT_FALSE(mesh.Build({}, c.colliders));
    EXPECT_FALSE(mesh.valid());
    EXPECT_EQ(log.lines().size(), 1u);
  }
  dmtest::LogCapture log;
  EXPECT_EQ(NavMesh::BuildFromScene(), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
