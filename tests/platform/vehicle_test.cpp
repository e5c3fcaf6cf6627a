#include "platform/vehicle.h"

#include <cmath>

#include "content/physics_content.h"
#include "platform/physics.h"
#include "tests/support/engine_fixture.h"

using namespace dm;
using content::CarSpec;

namespace {

class VehicleTest : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    dmtest::EngineTest::SetUp();
    VehicleSettings::Reset();
    VehicleControls::Reset();
    content::RegisterPhysicsContent(engine());
  }
  void FlatRoad() {
    GameObject* g = CreateObject("Road");
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({400, 1, 3000});
  }
  VehicleController* Spawn(const std::string& name, Vec3 pos, Quat rot = Quat::Identity(),
                           bool player = false) {
    TemplateRef t = engine().LoadTemplate("ReadyCars/" + name);
    EXPECT_TRUE(t);
    return VehicleSceneManager::SpawnVehicle(*t, pos, rot, player, true, true);
  }
  VehicleController* SpawnSpec(const CarSpec& spec, Vec3 pos) {
    engine().RegisterTemplate("ReadyCars/" + spec.name, [spec] { return content::BuildCar(spec); });
    return Spawn(spec.name, pos);
  }
  static void Drive(VehicleController* c, float throttle, float brake = 0, float steer = 0) {
    c->externalController = true;
    c->throttleInput = throttle;
    c->brakeInput = brake;
    c->steerInput = steer;
  }
  // Seconds to reach km/h from a standstill (capped), top speed after a long run, and the metres
  // a car at 100 km/h needs to stop.
  struct Run {
    float zeroTo100 = 0, topSpeed = 0, stopDistance = 0;
  };
  Run Measure(CarSpec spec) {
    spec.maxspeed = 500;
    VehicleController* c = SpawnSpec(spec, {0, 0.1f, -1400});
    engine().RunFor(1);  // settle on the springs
    Drive(c, 1);
    Run r;
    double t0 = engine().time();
    while (c->speed < 100 && engine().time() - t0 < 30) engine().Step();
    r.zeroTo100 = static_cast<float>(engine().time() - t0);
    engine().RunFor(40);
    r.topSpeed = c->speed;
    // Back to 100 km/h along the road, then full brake.
    Rigidbody* rb = c->rigid();
    rb->SetVelocity(c->transform()->forward() * (100 / 3.6f));
    rb->SetAngularVelocity({});
    float z0 = c->transform()->position().z;
    Drive(c, 0, 1);
    engine().RunFor(0.02);
    while (c->speed > 1 && c->direction == 1) engine().Step();
    r.stopDistance = c->transform()->position().z - z0;
    Destroy(c->gameObject());
    engine().Step();
    return r;
  }
};

TEST_F(VehicleTest, CarSettlesOnItsWheelsAndDrivesStraight) {
  FlatRoad();
  VehicleController* c = Spawn("Bolt", {0, 0.3f, 0});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->allWheelColliders.size(), 4u);
  EXPECT_NE(c->FrontLeftWheelCollider, nullptr);
  EXPECT_EQ(c->FrontLeftWheelCollider->gameObject()->name, "FL");
  EXPECT_EQ(c->RearRightWheelCollider->gameObject()->name, "RR");
  engine().RunFor(1.5);
  EXPECT_TRUE(c->isGrounded);
  for (auto* w : c->allWheelColliders) EXPECT_TRUE(w->isGrounded()) << w->gameObject()->name;
  EXPECT_NEAR(c->transform()->position().y, 0, 0.12f);
  EXPECT_LT(c->speed, 1);
  Drive(c, 1);
  engine().RunFor(6);
  EXPECT_GT(c->speed, 60);
  EXPECT_NEAR(c->transform()->position().x, 0, 1.0f);
  EXPECT_GT(c->transform()->position().z, 40);
  EXPECT_FALSE(c->IsFlipped());
  EXPECT_GT(c->currentGear, 0);
  // Steering right turns it towards +x.
  Drive(c, 0.5f, 0, 1);
  engine().RunFor(1.5);
  EXPECT_GT(c->transform()->forward().x, 0.2f);
}

TEST_F(VehicleTest, TorqueAndBrakesMoveTheFiguresTheRightWay) {
  FlatRoad();
  CarSpec base = content::CarTable()[0];
  base.name = "Base";
  CarSpec strong = base;
  strong.name = "Strong";
  strong.maxEngineTorque = base.maxEngineTorque * 1.6f;
  strong.brakeTorque = base.brakeTorque * 0.5f;
  Run a = Measure(base);
  Run b = Measure(strong);
  EXPECT_LT(a.zeroTo100, 20);
  EXPECT_GT(a.topSpeed, 150);
  EXPECT_LT(b.zeroTo100, a.zeroTo100);
  EXPECT_GT(b.topSpeed, a.topSpeed);
  EXPECT_GT(a.stopDistance, 5);
  EXPECT_GT(b.stopDistance, a.stopDistance);
}

TEST_F(VehicleTest, HeadOnCarsReportPairImpulseOfMomentumExchanged) {
  FlatRoad();
  VehicleController* a = Spawn("Rook", {0, 0.05f, -12});
  VehicleController* b = Spawn("Rook", {0, 0.05f, 12}, Quat::Euler(0, 180, 0));
  engine().RunFor(0.5);
  float total = 0;
  float relSpeed = 0;
  a->hooks.beforeContact = [&](const Collision& c) {
    if (c.gameObject == b->gameObject()) {
      total += c.impulse.z;
      relSpeed = std::max(relSpeed, c.relativeVelocity.Length());
    }
  };
  Drive(a, 0);
  Drive(b, 0);
  a->rigid()->SetVelocity({0, 0, 20});
  b->rigid()->SetVelocity({0, 0, -20});
  float v0 = a->rigid()->velocity().z;
  engine().RunFor(1.0);
  float dp = a->rigid()->mass() * (a->rigid()->velocity().z - v0);
  EXPECT_LT(dp, -20000);
  // The road's friction takes a little too; the contacts carry nearly all of it.
  EXPECT_NEAR(total, dp, std::fabs(dp) * 0.15f);
  EXPECT_NEAR(relSpeed, 40, 3);
}

TEST_F(VehicleTest, RampLandingIsAirborneThenGroundedAndRoofIsFlipped) {
  content::BuildTestOval();
  // On the back straight before the ramp, heading -z.
  VehicleController* c = Spawn("Bolt", {-content::Oval::kRadius, 0.1f, 30}, Quat::Euler(0, 180, 0));
  engine().RunFor(0.5);
  Drive(c, 0);
  c->rigid()->SetVelocity({0, 0, -25});
  bool wasGrounded = false, airborne = false, landed = false;
  for (int i = 0; i < 300 && !landed; ++i) {
    engine().Step();
    if (!airborne && c->isGrounded) wasGrounded = true;
    if (wasGrounded && !c->isGrounded) airborne = true;
    if (airborne && c->isGrounded) landed = true;
  }
  EXPECT_TRUE(wasGrounded);
  EXPECT_TRUE(airborne);
  EXPECT_TRUE(landed);
  EXPECT_LT(c->transform()->position().z, -5);
  EXPECT_FALSE(c->IsFlipped());
  // Turned over on its roof, it says so and no wheel touches.
  c->rigid()->SetPosition({0, 2, -100});
  c->rigid()->SetRotation(Quat::Euler(0, 0, 180));
  c->rigid()->SetVelocity({});
  engine().RunFor(2);
  EXPECT_TRUE(c->IsFlipped());
  EXPECT_FALSE(c->isGrounded);
}

TEST_F(VehicleTest, AiCarLapsTheOvalThreeTimesOnTheRoad) {
  content::BuildTestOval();
  GameObject* slot = GameObject::Find("Oval/StartSlots/Slot0");
  ASSERT_NE(slot, nullptr);
  VehicleController* c = Spawn("Bolt", slot->transform().position(), slot->transform().rotation());
  ASSERT_NE(c, nullptr);
  auto* ai = c->gameObject()->AddComponent<VehicleAiController>();
  ai->waypointsContainer = GameObject::Find("Oval/Waypoints")->GetComponent<WaypointsContainer>();
  ASSERT_GT(ai->waypointsContainer->waypoints.size(), 20u);
  float worst = 0;
  double t0 = engine().time();
  while (ai->lap < 3 && engine().time() - t0 < 240) {
    engine().Step();
    Vec3 p = c->transform()->position();
    worst = std::max(worst, std::fabs(content::Oval::Offset(p)));
    ASSERT_GT(p.y, -1) << "fell through the road";
  }
  EXPECT_EQ(ai->lap, 3);
  // The car's centre keeps its half width (about a metre) off the walls.
  EXPECT_LT(worst, content::Oval::kWidth / 2 - 1);
  EXPECT_FALSE(c->IsFlipped());
  double lapTime = (engine().time() - t0) / 3;
  EXPECT_LT(lapTime, 60);
}

TEST_F(VehicleTest, BadTemplatesAreRefusedWithAClearError) {
  dmtest::LogCapture logs;
  struct Case {
    const char* what;
    void (*spoil)(CarSpec&);
    const char* field;
  } cases[] = {
      {"no wheels", [](CarSpec& s) { s.wheels = 0; }, "wheels"},
      {"zero mass", [](CarSpec& s) { s.mass = 0; }, "mass"},
      {"nan pose", [](CarSpec& s) { s.centerOfMass.y = NAN; }, "centerOfMass"},
      {"nan body", [](CarSpec& s) { s.bodyCenter.x = NAN; }, "bodyCenter"},
  };
  for (auto& c : cases) {
    CarSpec s = content::CarTable()[0];
    s.name = std::string("Bad_") + c.what;
    c.spoil(s);
    EXPECT_FALSE(content::RegisterCarTemplate(engine(), s)) << c.what;
    EXPECT_FALSE(engine().HasTemplate("ReadyCars/" + s.name));
    EXPECT_TRUE(logs.Contains("ReadyCars/" + s.name + ": field '" + c.field + "'")) << c.what;
  }
  // A template built in code without wheels is refused by the kit's spawn.
  engine().RegisterTemplate("ReadyCars/Wheelless", [] {
    GameObject* g = CreateObject("Wheelless");
    g->AddComponent<BoxCollider>();
    g->AddComponent<Rigidbody>()->SetMass(1000);
    g->AddComponent<VehicleController>();
    return g;
  });
  size_t alerts = logs.CountAlerts();
  EXPECT_EQ(VehicleSceneManager::SpawnVehicle(*engine().LoadTemplate("ReadyCars/Wheelless"), {}, {},
                                              false, true, true),
            nullptr);
  EXPECT_GT(logs.CountAlerts(), alerts);
  EXPECT_TRUE(logs.Contains("has no wheels"));
  EXPECT_EQ(VehicleSceneManager::SpawnVehicle(*engine().LoadTemplate("ReadyCars/Bolt"), {NAN, 0, 0},
                                              {}, false, true, true),
            nullptr);
  engine().Step();
  EXPECT_TRUE(engine().FindObjectsOfType<VehicleController>().empty());
}

}  // namespace
