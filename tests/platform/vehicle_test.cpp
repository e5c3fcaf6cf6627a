/*
 * Plays cars through a whole engine stepped on a test clock and checks what driving, contacts,
 * damage, AI, cameras and touch controls make of them. The usual path is a registered car
 * template, a spawn through the scene manager, inputs written to the controller, some engine
 * steps, then a look at the controller's fields. Inputs, destroyed objects and repairs take effect
 * only once the engine has stepped, so a step stands between such a change and its check. The
 * settings, the touch controls and the scene manager's events are shared by the whole process, so
 * a subscriber that captures a test's locals has to be removed or go with its engine.
 */
#include "platform/vehicle.h"

#include <algorithm>
#include <cmath>

#include "content/physics_content.h"
#include "platform/physics.h"
#include "tests/support/engine_fixture.h"

using namespace dm;
using content::CarSheet;

namespace {

// Adds a road, spawning and driving to the engine fixture. Cars are looked up as "ReadyCars/" plus
// a name, so a name works only after SetUp or SpawnSheet has registered it.
class VehicleTest : public dmtest::EngineTest {
 protected:
  // The base goes first, so that the car templates are registered on a fixture that is ready for
  // them.
  void SetUp() override {
    dmtest::EngineTest::SetUp();
    content::RegisterPhysicsContent(engine());
  }
  // The box is 1 m thick and centred at -0.5, which puts its top at y = 0, the height the spawn
  // poses count from. Its 3000 m run from z = -1500 to 1500.
  void FlatRoad() {
    GameObject* g = CreateObject("Road");
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({400, 1, 3000});
  }
  // The name must already be registered, because the template is dereferenced to spawn from it.
  // The result is null when the scene manager refuses the template or the pose.
  VehicleController* Spawn(const std::string& name, Vec3 pos, Quat rot = Quat::Identity(),
                           bool player = false) {
    TemplateRef t = engine().LoadTemplate("ReadyCars/" + name);
    EXPECT_TRUE(t);
    return VehicleSceneManager::SpawnVehicle(*t, pos, rot, player, true, true);
  }
  // The builder captures the sheet by value, since a template can be built again after the
  // caller's sheet is gone. The sheet's name is also the template's name, so two sheets compared
  // in one test need different names.
  VehicleController* SpawnSheet(const CarSheet& sheet, Vec3 pos) {
    engine().RegisterTemplate("ReadyCars/" + sheet.name,
                              [sheet] { return content::BuildCar(sheet); });
    return Spawn(sheet.name, pos);
  }
  // Taking external control keeps the test's inputs from being replaced by the player's. The
  // values hold over later steps until they are set again; boost and handbrake are left as they
  // were, so a test sets those itself.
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
  // Takes a copy, so raising the speed limit leaves the caller's sheet alone. With the limit at
  // 500 the top speed can show a difference in torque instead of stopping at the sheet's own cap.
  Run Measure(CarSheet sheet) {
    sheet.engine.maxSpeed = 500;
    // Starting near one end leaves about 2900 m of road ahead. The long run needs it: 40 s at 150
    // km/h alone is some 1670 m.
    VehicleController* c = SpawnSheet(sheet, {0, 0.1f, -1400});
    engine().RunFor(1);  // settle on the springs
    Drive(c, 1);
    Run r;
    // The wait is capped at 30 s, so a car too weak to reach 100 km/h gives a figure near 30 and
    // fails its check instead of hanging the test.
    double t0 = engine().time();
    while (c->speed < 100 && engine().time() - t0 < 30) engine().Step();
    r.zeroTo100 = static_cast<float>(engine().time() - t0);
    engine().RunFor(40);
    r.topSpeed = c->speed;
    // Back to 100 km/h along the road, then full brake.
    Rigidbody* rb = c->rigid();
    // Velocity is in metres per second while the controller's speed is in km/h: 100 / 3.6 is about
    // 27.8 m/s.
    rb->SetVelocity(c->transform()->forward() * (100 / 3.6f));
    // Any turning left from the long run is cleared, so the stop is measured along the road.
    rb->SetAngularVelocity({});
    float z0 = c->transform()->position().z;
    Drive(c, 0, 1);
    // Speed and direction are worked out while stepping, so a first slice of braking lets them
    // catch up with the velocity just set. The loop then ends below 1 km/h, or as soon as the car
    // no longer goes forward, so rolling back cannot stretch the measurement.
    engine().RunFor(0.02);
    while (c->speed > 1 && c->direction == 1) engine().Step();
    r.stopDistance = c->transform()->position().z - z0;
    // The car is really gone only after a step. Without it the next car measured would be spawned
    // while this one is still in the world.
    Destroy(c->gameObject());
    engine().Step();
    return r;
  }
};

TEST_F(VehicleTest, CarSettlesOnItsWheelsAndDrivesStraight) {
  FlatRoad();
  // Dropped from 0.3 m, so the springs have to catch the car before it can count as settled.
  VehicleController* c = Spawn("Bolt", {0, 0.3f, 0});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->allWheelColliders.size(), 4u);
  EXPECT_NE(c->FrontLeftWheelCollider, nullptr);
  EXPECT_EQ(c->FrontLeftWheelCollider->gameObject()->name, "FL");
  EXPECT_EQ(c->RearRightWheelCollider->gameObject()->name, "RR");
  engine().RunFor(1.5);
  EXPECT_TRUE(c->isGrounded);
  for (auto& w : c->allWheelColliders) EXPECT_TRUE(w->isGrounded()) << w->gameObject()->name;
  // The car's origin lies at road level, so a car at rest on its wheels reads close to 0; one
  // lying on its belly or hanging in the air would not.
  EXPECT_NEAR(c->transform()->position().y, 0, 0.12f);
  EXPECT_LT(c->speed, 1);
  Drive(c, 1);
  engine().RunFor(6);
  EXPECT_GT(c->speed, 60);
  // Six seconds of full throttle without steering may move the car at most 1 m sideways, which
  // catches wheels that pull unevenly.
  EXPECT_NEAR(c->transform()->position().x, 0, 1.0f);
  EXPECT_GT(c->transform()->position().z, 40);
  EXPECT_FALSE(c->IsFlipped());
  EXPECT_GT(c->currentGear, 0);
  // Steering right turns it towards +x.
  Drive(c, 0.5f, 0, 1);
  // A forward x above 0.2 means the heading has turned by more than about 11.5 degrees.
  engine().RunFor(1.5);
  EXPECT_GT(c->transform()->forward().x, 0.2f);
}

// Takes a collider away in its fixed step, once armed.
class TakesAway : public Component {
 public:
  // A reference that reads as empty once its collider is destroyed, so the step below can test it
  // before use.
  Ref<Collider> target;
  bool armed = false;
  // Disarms itself after the first hit, so one arming takes exactly one collider away. When it
  // acts within a step depends on where its component was created among the wheels.
  void OnFixedStep() override {
    if (!armed || !target) return;
    target->SetEnabled(false);
    armed = false;
  }
};

TEST_F(VehicleTest, AWheelFeelsWhatWasTakenFromUnderItEarlierInTheSameStep) {
  // A car on four pads; between its first and second wheel sits something that takes the
  // second wheel's pad away in a fixed step. The first wheel has looked down by then, the
  // second has not.
  GameObject* car = CreateObject("Car");
  // Built by hand rather than from a template, because the order in which the components are
  // created is what the test is about.
  car->transform().SetPosition({0, 0.1f, 0});
  car->AddComponent<Rigidbody>()->SetMass(1000);
  GameObject* body = CreateObject("Body", &car->transform());
  body->transform().SetLocalPosition({0, 0.6f, 0});
  body->AddComponent<BoxCollider>()->SetSize({1.8f, 0.6f, 4});
  std::vector<WheelCollider*> wheels;
  std::vector<Collider*> pads;
  TakesAway* taker = nullptr;
  for (int i = 0; i < 4; ++i) {
    // The index picks side and axle: 0 and 1 are in front, 2 and 3 behind, and odd ones sit at +x.
    // Wheel 1 is thus at x 0.8, z 1.3.
    Vec3 at{i % 2 ? 0.8f : -0.8f, 0.45f, i < 2 ? 1.3f : -1.3f};
    GameObject* w = CreateObject("W" + std::to_string(i), &car->transform());
    w->transform().SetLocalPosition(at);
    wheels.push_back(w->AddComponent<WheelCollider>());
    // Must be created after wheel 0 and before wheel 1. Created anywhere else it would act before
    // both wheels had looked down, or after both, and the test would no longer show a change
    // within one step.
    if (i == 0) taker = CreateObject("Taker", &car->transform())->AddComponent<TakesAway>();
    GameObject* pad = CreateObject("Pad" + std::to_string(i));
    // Each pad tops out at y = 0 and is only 0.6 m wide, while the wheels stand 1.6 m apart across
    // the car. A wheel that loses its own pad therefore has no neighbour's pad to stand on.
    pad->transform().SetPosition({at.x, -0.5f, at.z});
    auto* box = pad->AddComponent<BoxCollider>();
    box->SetSize({0.6f, 1, 0.6f});
    pads.push_back(box);
  }
  engine().RunFor(1);
  for (WheelCollider* w : wheels) ASSERT_TRUE(w->isGrounded()) << w->gameObject()->name;
  taker->target = pads[1];
  taker->armed = true;
  // A frame may run no fixed step at all, so the loop goes by the step counter. The check follows
  // the first frame that ran one, before the car has time to tip towards the missing pad.
  int64_t before = engine().fixedStepCount();
  while (engine().fixedStepCount() == before) engine().Step();
  EXPECT_TRUE(wheels[0]->isGrounded());
  // A wheel answering from what was there when the step began would still report ground here.
  EXPECT_FALSE(wheels[1]->isGrounded());
  EXPECT_TRUE(wheels[2]->isGrounded());
  EXPECT_TRUE(wheels[3]->isGrounded());
}

TEST_F(VehicleTest, TorqueAndBrakesMoveTheFiguresTheRightWay) {
  FlatRoad();
  CarSheet base = content::ReadCarSheet("Bolt");
  // Both sheets get names of their own, so neither replaces the registered Bolt.
  base.name = "Base";
  CarSheet strong = base;
  strong.name = "Strong";
  // One changed sheet covers both directions: 1.6 times the torque must shorten the sprint and
  // raise the top speed, and half the brake torque must lengthen the stop.
  strong.engine.maxTorque = base.engine.maxTorque * 1.6f;
  strong.brakes.torque = base.brakes.torque * 0.5f;
  Run a = Measure(base);
  Run b = Measure(strong);
  // These bounds on the plain car keep the comparisons below from passing on figures that make no
  // sense, such as two cars that both ran into the time cap.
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
  // Turned by 180 degrees, so the two cars meet nose to nose halfway, at z = 0.
  VehicleController* b = Spawn("Rook", {0, 0.05f, 12}, Quat::Euler(0, 180, 0));
  engine().RunFor(0.5);
  float total = 0;
  float relSpeed = 0;
  // Only contacts with the other car are summed; the road's push on the wheels and body stays out
  // of the total.
  a->hooks.beforeContact = [&](const Collision& c) {
    if (c.gameObject == b->gameObject()) {
      total += c.impulse.z;
      // The largest value is kept, because the closing speed falls as soon as the first contact
      // has pushed the cars apart.
      relSpeed = std::max(relSpeed, c.relativeVelocity.Length());
    }
  };
  // No throttle on either car, so the engines add nothing to the momentum being compared.
  Drive(a, 0);
  Drive(b, 0);
  a->rigid()->SetVelocity({0, 0, 20});
  b->rigid()->SetVelocity({0, 0, -20});
  float v0 = a->rigid()->velocity().z;
  engine().RunFor(1.0);
  // Momentum change along z is mass times the change in speed. A car of 1000 kg stopped dead from
  // 20 m/s would give -20000, and it comes out negative because this car was heading +z.
  float dp = a->rigid()->mass() * (a->rigid()->velocity().z - v0);
  EXPECT_LT(dp, -20000);
  // The road's friction takes a little too; the contacts carry nearly all of it.
  EXPECT_NEAR(total, dp, std::fabs(dp) * 0.15f);
  // Two cars at 20 m/s towards each other close at 40 m/s.
  EXPECT_NEAR(relSpeed, 40, 3);
}

TEST_F(VehicleTest, RampLandingIsAirborneThenGroundedAndRoofIsFlipped) {
  content::BuildTestOval();
  // On the back straight before the ramp, heading -z.
  VehicleController* c = Spawn("Bolt", {-content::Oval::kRadius, 0.1f, 30}, Quat::Euler(0, 180, 0));
  engine().RunFor(0.5);
  Drive(c, 0);
  c->rigid()->SetVelocity({0, 0, -25});
  // The flags latch in this order only: airborne counts after the car has been on the ground, and
  // landed after it has been airborne. A car still dropping from its spawn cannot pass for a jump.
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
  // Heading -z from z = 30, the car has covered at least 35 m, so it landed further on and did not
  // just bounce where it started.
  EXPECT_LT(c->transform()->position().z, -5);
  EXPECT_FALSE(c->IsFlipped());
  // Turned over on its roof, it says so and no wheel touches.
  c->rigid()->SetPosition({0, 2, -100});
  // Half a turn about the car's long axis puts the roof down. It is dropped from 2 m without speed
  // and gets two seconds to come to rest.
  c->rigid()->SetRotation(Quat::Euler(0, 0, 180));
  c->rigid()->SetVelocity({});
  engine().RunFor(2);
  EXPECT_TRUE(c->IsFlipped());
  EXPECT_FALSE(c->isGrounded);
}

TEST_F(VehicleTest, AiCarLapsTheOvalThreeTimesOnTheRoad) {
  content::BuildTestOval();
  // The start slot gives both place and heading, so the car begins on the track facing the way the
  // waypoints run.
  GameObject* slot = GameObject::Find("Oval/StartSlots/Slot0");
  ASSERT_NE(slot, nullptr);
  VehicleController* c = Spawn("Bolt", slot->transform().position(), slot->transform().rotation());
  ASSERT_NE(c, nullptr);
  auto* ai = c->gameObject()->AddComponent<VehicleAiController>();
  ai->waypointsContainer = GameObject::Find("Oval/Waypoints")->GetComponent<WaypointsContainer>();
  // Guards against an empty or nearly empty container, with which the lap count below would mean
  // little.
  ASSERT_GT(ai->waypointsContainer->waypoints.size(), 20u);
  float worst = 0;
  double t0 = engine().time();
  // The time cap turns a bot that is stuck into a failed lap count instead of an endless loop.
  while (ai->lap < 3 && engine().time() - t0 < 240) {
    engine().Step();
    Vec3 p = c->transform()->position();
    // The offset is signed by side of the centre line, so its absolute value catches a car running
    // wide on either side.
    worst = std::max(worst, std::fabs(content::Oval::Offset(p)));
    ASSERT_GT(p.y, -1) << "fell through the road";
  }
  EXPECT_EQ(ai->lap, 3);
  // The car's centre keeps its half width (about a metre) off the walls.
  EXPECT_LT(worst, content::Oval::kWidth / 2 - 1);
  EXPECT_FALSE(c->IsFlipped());
  // An average over three laps, with the start from standstill included in the first.
  double lapTime = (engine().time() - t0) / 3;
  EXPECT_LT(lapTime, 60);
}

TEST_F(VehicleTest, BadTemplatesAreRefusedWithAClearError) {
  dmtest::LogCapture logs;
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas below capture nothing. Each spoils
    // exactly one field, so the error can be tied to that field.
    void (*spoil)(CarSheet&);
    const char* field;
  } cases[] = {
      {"no wheels", [](CarSheet& s) { s.wheels.clear(); }, "wheels"},
      {"zero mass", [](CarSheet& s) { s.body.mass = 0; }, "body.mass"},
      {"nan pose", [](CarSheet& s) { s.body.centerOfMass.y = NAN; }, "body.centerOfMass"},
      {"nan body", [](CarSheet& s) { s.body.center.x = NAN; }, "body.center"},
  };
  for (auto& c : cases) {
    // A fresh, good sheet for each case, so one case's damage does not reach the next.
    CarSheet s = content::ReadCarSheet("Bolt");
    s.name = std::string("Bad_") + c.what;
    s.source.clear();  // made in code
    c.spoil(s);
    EXPECT_FALSE(content::RegisterCarTemplate(engine(), s)) << c.what;
    // A refusal must leave nothing behind under the name, or a later spawn could still pick the
    // bad car up.
    EXPECT_FALSE(engine().HasTemplate("ReadyCars/" + s.name));
    // The message has to name both the template and the field, so that whoever made the sheet can
    // find the mistake.
    EXPECT_TRUE(logs.Contains("'ReadyCars/" + s.name + "', field '" + c.field + "'")) << c.what;
  }
  // A template built in code without wheels is refused by the kit's spawn.
  engine().RegisterTemplate("ReadyCars/Wheelless", [] {
    GameObject* g = CreateObject("Wheelless");
    g->AddComponent<BoxCollider>();
    g->AddComponent<Rigidbody>()->SetMass(1000);
    g->AddComponent<VehicleController>();
    return g;
  });
  // The refused sheets above have already written to this log, so only growth from here on counts
  // for the spawn.
  size_t alerts = logs.CountAlerts();
  EXPECT_EQ(VehicleSceneManager::SpawnVehicle(*engine().LoadTemplate("ReadyCars/Wheelless"), {}, {},
                                              false, true, true),
            nullptr);
  EXPECT_GT(logs.CountAlerts(), alerts);
  EXPECT_TRUE(logs.Contains("has no wheels"));
  // A good template with a position that is not a number: the pose is refused on its own account.
  EXPECT_EQ(VehicleSceneManager::SpawnVehicle(*engine().LoadTemplate("ReadyCars/Bolt"), {NAN, 0, 0},
                                              {}, false, true, true),
            nullptr);
  // After a step, no controller from a refused spawn may be left in the world.
  engine().Step();
  EXPECT_TRUE(engine().FindObjectsOfType<VehicleController>().empty());
}

TEST_F(VehicleTest, HooksRunInTheKitsOrder) {
  FlatRoad();
  VehicleController* c = Spawn("Bolt", {0, 0.05f, 0});
  std::vector<std::string> seen;
  c->hooks.checkAirtime = [&] { seen.push_back("airtime"); };
  c->hooks.afterGroundCheck = [&] { seen.push_back("ground"); };
  c->hooks.afterFixedStep = [&] { seen.push_back("step"); };
  c->hooks.checkReset = [&] { seen.push_back("reset"); };
  // The car settles first; what the hooks reported meanwhile is thrown away, so the list holds one
  // frame only.
  engine().RunFor(1);
  seen.clear();
  engine().SetTargetFrameRate(50);  // one physics step per frame
  engine().Step();
  // Airtime is judged before the ground hook and the end of the fixed step after both. The reset
  // check comes last.
  EXPECT_EQ(seen, (std::vector<std::string>{"airtime", "ground", "step", "reset"}));
  // In the air the ground hook stays quiet.
  c->rigid()->SetPosition({0, 20, 0});
  engine().Step();  // the wheels tell the controller what they found in the step before
  seen.clear();
  engine().Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"airtime", "step", "reset"}));
  EXPECT_FALSE(c->isGrounded);
}

TEST_F(VehicleTest, ContactsReachTheDamageOnlyWhenTheyCount) {
  // The layer needs its name before the mask lookup by that name further down.
  LayerMask::SetLayerName(12, "Soft");
  FlatRoad();
  GameObject* wall = CreateObject("Wall");
  wall->transform().SetPosition({0, 1, 30});
  wall->AddComponent<BoxCollider>()->SetSize({20, 2, 1});
  GameObject* soft = CreateObject("SoftWall");
  soft->layer = 12;
  soft->transform().SetPosition({40, 1, 30});
  soft->AddComponent<BoxCollider>()->SetSize({20, 2, 1});
  struct Case {
    // Speeds are in metres per second. The slow case at 3 lies under the closing speed of 5 that
    // the damage asks for, and the case at x = 40 meets the wall on the filtered layer.
    const char* what;
    float x, speed;
    bool useDamage;
    bool expectDamage;
  } cases[] = {{"fast into the wall", 0, 15, true, true},
               {"slow into the wall", 0, 3, true, false},
               {"damage off", 0, 15, false, false},
               {"filtered layer", 40, 15, true, false}};
  for (auto& k : cases) {
    // The wall's near face is at z = 29.5, so the car's centre starts 4.5 m from it. Even at 3 m/s
    // the nose has time to touch within the 1.5 s run.
    VehicleController* c = Spawn("Bolt", {k.x, 0.05f, 25});
    engine().RunFor(0.3);
    c->useDamage = k.useDamage;
    // Inverting the mask lets every layer through except the soft one.
    c->damage->damageFilter = ~LayerMask::GetMask({"Soft"});
    std::vector<std::string> order;
    c->hooks.beforeContact = [&](const Collision& col) {
      // The road touches the car as well, and its contacts would otherwise fill the list before
      // the wall does.
      if (col.gameObject != GameObject::Find("Road")) order.push_back("contact");
    };
    // Stands in for the game's damage rule. Returning 0 records that the kit asked without hurting
    // the car.
    c->damage->onCollision = [&](const Collision& col) {
      order.push_back("damage");
      EXPECT_GE(col.relativeVelocity.Length(), 5);
      EXPECT_GT(col.contactCount(), 0);
      return 0.0f;
    };
    Drive(c, 0);
    c->rigid()->SetVelocity({0, 0, k.speed});
    engine().RunFor(1.5);
    // The contact hook has to hear of the wall in all four cases, including those where no damage
    // follows. This also proves that the car arrived.
    ASSERT_FALSE(order.empty()) << k.what;
    EXPECT_EQ(order[0], "contact") << k.what;
    bool damaged = std::find(order.begin(), order.end(), "damage") != order.end();
    EXPECT_EQ(damaged, k.expectDamage) << k.what;
    // The hooks refer to this pass's list, so the car goes before the list does. The step also
    // clears the lane for the next car.
    Destroy(c->gameObject());
    engine().Step();
  }
}

namespace {
// A receiver that only keeps books: the sum of damage it was given and the number of repairs it
// heard of.
class Part : public DamageReceiver {
 public:
  float hits = 0;
  int repairs = 0;
  void OnCollision(float i) override { hits += i; }
  void OnRepair() override { ++repairs; }
};
}  // namespace

TEST_F(VehicleTest, DamageRepairAndLights) {
  FlatRoad();
  VehicleController* c = Spawn("Bolt", {0, 0.05f, 0});
  engine().RunFor(0.3);
  VehicleDamage* d = c->damage.get();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->lights.size(), 4u);
  // A body part at the car's middle.
  Part& part = *c->gameObject()->AddComponent<Part>();
  d->parts.push_back(&part);
  // A hit near the nose: the part at the car's middle is 2 m away and takes nothing.
  Collision col;
  col.impulse = {0, 0, -30000};
  // The point is given in the car's own axes and turned into world space, 2.05 m ahead and 0.6 m
  // up. That is about 2.14 m from the car's origin, outside the reach of 1 set next and inside the
  // reach of 3 used later.
  col.contacts.push_back({c->transform()->TransformPoint({0, 0.6f, 2.05f}), {0, 0, -1}});
  d->partDamageDistance = 1;
  d->OnCollision(col);
  EXPECT_EQ(part.hits, 0);
  VehicleLight* head =
      c->gameObject()->transform().Find("HeadLight_L")->gameObject()->GetComponent<VehicleLight>();
  // The lamp near the hit loses strength from the same blow that spares the part in the middle.
  EXPECT_LT(head->strength, 100);
  d->partDamageDistance = 3;
  for (int i = 0; i < 5; ++i) d->OnCollision(col);
  // Five equal hits add up to 15, so an impulse of 30000 counts as 3 under the built-in rule. The
  // first hit added nothing, as the part was out of reach.
  EXPECT_NEAR(part.hits, 15, 1e-3f);
  EXPECT_TRUE(head->broken);
  c->lowBeamHeadLightsOn = true;
  engine().Step();
  // The low beam is switched on, yet a broken lamp stays dark.
  EXPECT_EQ(head->intensity, 0);
  // The game's rule decides the damage: nothing below its threshold.
  d->onCollision = [](const Collision&) { return 0.0f; };
  float before = part.hits;
  d->OnCollision(col);
  EXPECT_EQ(part.hits, before);
  // The rule's result is taken as the damage itself: returning 2 adds 2, whatever the impulse was.
  d->onCollision = [](const Collision&) { return 2.0f; };
  d->OnCollision(col);
  EXPECT_NEAR(part.hits, before + 2, 1e-4f);
  // Without a rule the built-in one applies again, and the damage below is given directly.
  d->onCollision = nullptr;
  // The point is a kilometre away, far past the reach of 3, and the part still takes the full 1:
  // the last argument makes the damage ignore distance.
  d->ApplyDamage({1000, 0, 0}, 1, true);
  EXPECT_NEAR(part.hits, before + 3, 1e-4f);
  // A wheel knocked off lies loose beside the car, and comes back with the repair.
  GameObject* loose = d->DetachWheel(c->RearLeftWheelCollider.get());
  ASSERT_NE(loose, nullptr);
  // A wheel that is already off cannot come off twice, so there is never a second loose copy.
  EXPECT_EQ(d->DetachWheel(c->RearLeftWheelCollider.get()), nullptr);
  // The car's own wheel is only switched off, which is what lets the repair bring it back.
  EXPECT_FALSE(c->RearLeftWheelCollider->gameObject()->activeSelf());
  EXPECT_NE(loose->GetComponent<Rigidbody>(), nullptr);
  engine().RunFor(1);
  EXPECT_LT(loose->transform().position().y, 0.6f);
  EXPECT_LT(Vec3::Distance(loose->transform().position(), c->transform()->position()), 4);
  // Kept as a reference, so that the wheel's destruction can be seen without touching a dead
  // object.
  Ref<GameObject> looseRef = loose;
  // Repair only raises a flag here; the work is done in the next step, which lowers the flag
  // again.
  c->Repair();
  EXPECT_TRUE(d->repairNow);
  engine().Step();
  EXPECT_FALSE(d->repairNow);
  EXPECT_EQ(part.repairs, 1);
  EXPECT_FALSE(head->broken);
  EXPECT_TRUE(c->RearLeftWheelCollider->gameObject()->activeSelf());
  // One more step, after which the loose wheel is gone and the mended lamp has worked out its
  // brightness again. The low beam is still on from before, so it shines at 1.
  engine().Step();
  EXPECT_FALSE(looseRef);
  EXPECT_EQ(head->intensity, 1);
  // The game's repair hook takes over when it is there.
  int hooked = 0;
  c->hooks.repair = [&] { ++hooked; };
  c->Repair();
  // With a hook in place the kit leaves the whole repair to it and does not raise its own flag.
  EXPECT_EQ(hooked, 1);
  EXPECT_FALSE(d->repairNow);
  d->parts.clear();
}

TEST_F(VehicleTest, NitroBurnsOnlyWithBoostThrottleAndTank) {
  FlatRoad();
  VehicleController* c = Spawn("Vexa", {0, 0.05f, 0});
  engine().RunFor(0.5);
  // The cases bracket the limits: 0.8 is enough for boost and for throttle while 0.7 is not, and a
  // tank of 5 is too low to light the nitro while 50 is enough.
  struct Case {
    float boost, throttle, tank;
    bool burns;
  } cases[] = {{1, 1, 50, true},
               {0.8f, 0.8f, 50, true},
               {0.7f, 1, 50, false},
               {1, 0.7f, 50, false},
               {1, 1, 5, false}};
  for (auto& k : cases) {
    // The tank is refilled for each case, so what an earlier case burned does not count. Where
    // nitro must not burn, the tank has to read exactly the same afterwards, with no slow leak or
    // refill.
    c->NoS = k.tank;
    Drive(c, k.throttle);
    c->boostInput = k.boost;
    engine().RunFor(0.1);
    EXPECT_EQ(c->usingNitro, k.burns) << k.boost << " " << k.throttle << " " << k.tank;
    if (k.burns)
      EXPECT_LT(c->NoS, k.tank);
    else
      EXPECT_EQ(c->NoS, k.tank);
  }
  // Nitro pushes harder than the engine alone.
  GameObject* exhaust = c->gameObject()->transform().Find("Exhaust")->gameObject();
  c->NoS = 100;
  c->boostInput = 1;
  Drive(c, 1);
  engine().RunFor(0.3);
  EXPECT_TRUE(exhaust->GetComponent<VehicleExhaust>()->flameOn);
}

TEST_F(VehicleTest, BadInputsNeverReachThePhysics) {
  FlatRoad();
  VehicleController* c = Spawn("Bolt", {0, 0.05f, 0});
  engine().RunFor(0.3);
  // Under external control the bad values stay the driver's own and are not simply replaced by the
  // player's input.
  c->externalController = true;
  c->throttleInput = NAN;
  c->steerInput = INFINITY;
  c->brakeInput = -NAN;
  c->boostInput = NAN;
  engine().RunFor(1);
  EXPECT_TRUE(c->transform()->position().IsFinite());
  EXPECT_TRUE(c->rigid()->velocity().IsFinite());
  // The field itself reads 0 afterwards, so the bad value is replaced at its source and cannot
  // come back in a later step.
  EXPECT_EQ(c->throttleInput, 0);
  EXPECT_EQ(c->steerInput, 0);
}

TEST_F(VehicleTest, SceneManagerListsThePlayerFirstAndTellsOfSpawns) {
  dmtest::LogCapture logs;
  FlatRoad();
  std::vector<std::string> events;
  // The returned tokens are kept because these subscribers write to a local list and must be
  // removed before it goes.
  auto t1 = VehicleSceneManager::OnVehicleSpawned().Add(
      [&](VehicleController* v) { events.push_back("spawn " + v->gameObject()->name); });
  auto t2 = VehicleSceneManager::OnVehicleDestroyed().Add(
      [&](VehicleController* v) { events.push_back("gone " + v->gameObject()->name); });
  auto t3 = VehicleSceneManager::OnAIVehicleSpawned().Add(
      [&](VehicleAiController*) { events.push_back("ai"); });
  GameObject* camObj = CreateObject("Cam");
  auto* cam = camObj->AddComponent<VehicleCamera>();
  // Set before the player is spawned, since the spawn is what hands the new car to the camera.
  VehicleSceneManager::Get().activePlayerCamera = cam;
  VehicleController* bot1 = Spawn("Rook", {10, 0.05f, 0});
  bot1->gameObject()->AddComponent<VehicleAiController>();
  VehicleController* bot2 = Spawn("Nyx", {20, 0.05f, 0});
  VehicleController* player = Spawn("Bolt", {0, 0.05f, 0}, Quat::Identity(), true);
  auto all = VehicleSceneManager::Get().allVehicles();
  ASSERT_EQ(all.size(), 3u);
  // The player was spawned last and still comes first; the bots follow in the order they were
  // spawned.
  EXPECT_EQ(all[0], player);
  EXPECT_EQ(all[1], bot1);
  EXPECT_EQ(all[2], bot2);
  EXPECT_EQ(VehicleSceneManager::Get().activePlayerVehicle.get(), player);
  EXPECT_EQ(cam->playerCar.get(), player);
  // Adding the AI driver puts a car under external control, so the keyboard no longer steers it.
  EXPECT_TRUE(bot1->externalController);
  EXPECT_FALSE(player->externalController);
  // Behaviour presets by index.
  EXPECT_TRUE(VehicleSceneManager::Get().SetBehavior(2));
  EXPECT_EQ(player->behaviour.name, VehicleSettings::Instance().behaviorTypes[2].name);
  // An index past the presets is refused with a message, and this one comes after a valid index
  // was accepted.
  EXPECT_FALSE(VehicleSceneManager::Get().SetBehavior(7));
  EXPECT_TRUE(logs.Contains("no behaviour preset 7"));
  Destroy(bot2->gameObject());
  engine().Step();
  EXPECT_EQ(VehicleSceneManager::Get().allVehicles().size(), 2u);
  // The driver was added only after its car had been spawned, so its event follows that car's. The
  // last entry appears with the step that removes the destroyed car.
  EXPECT_EQ(events,
            (std::vector<std::string>{"spawn Rook", "ai", "spawn Nyx", "spawn Bolt", "gone Nyx"}));
  VehicleSceneManager::OnVehicleSpawned().Remove(t1);
  VehicleSceneManager::OnVehicleDestroyed().Remove(t2);
  VehicleSceneManager::OnAIVehicleSpawned().Remove(t3);
}

TEST_F(VehicleTest, CameraModesPlacementAndFieldOfView) {
  FlatRoad();
  VehicleController* car = Spawn("Bolt", {0, 0.05f, 0});
  GameObject* camObj = CreateObject("Cam");
  camObj->AddComponent<Camera>();
  auto* cam = camObj->AddComponent<VehicleCamera>();
  cam->SetTarget(car);
  engine().Step();
  // Third person: behind and above the car, looking at it.
  Vec3 p = camObj->transform().position();
  // The car faces +z, so a smaller z is behind it.
  EXPECT_LT(p.z, car->transform()->position().z - 3);
  EXPECT_GT(p.y, 1);
  EXPECT_GT(camObj->transform().forward().z, 0.5f);
  // The camera button walks 0..5 and wraps; the reset goes back to TPS.
  std::vector<int> modes;
  // Seven presses go through all six modes and one step beyond, which shows the wrap from 5 to 0.
  for (int i = 0; i < 7; ++i) {
    cam->ChangeCamera();
    modes.push_back(static_cast<int>(cam->cameraMode));
  }
  EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
  cam->ResetCameraToTps();
  EXPECT_EQ(cam->cameraMode, VehicleCamera::CameraMode::TPS);
  EXPECT_EQ(cam->cameraSwitchCount, 0);
  // FLY: left where its parent puts it, field of view eased to 60.
  cam->targetFieldOfView = cam->fieldOfView = 80;
  cam->SetMode(VehicleCamera::CameraMode::FLY);
  camObj->transform().SetPosition({100, 50, 100});
  engine().RunFor(1);
  // Compared exactly: in this mode the camera may not nudge the position at all, even over a
  // second of frames.
  EXPECT_EQ(camObj->transform().position(), Vec3(100, 50, 100));
  EXPECT_NEAR(cam->fieldOfView, 60, 1e-3f);
  // The value also has to arrive at the Camera component, which is separate from the vehicle
  // camera's own field.
  EXPECT_NEAR(camObj->GetComponent<Camera>()->fieldOfView, 60, 1e-3f);
  // GARAGE: its own field of view after a delay.
  cam->SetMode(VehicleCamera::CameraMode::GARAGE);
  engine().RunFor(0.2);
  // After 0.2 s the view still aims at the earlier 60, and after 1.2 s at the garage's angle, so
  // the delay ends somewhere between the two.
  EXPECT_EQ(cam->targetFieldOfView, 60);
  engine().RunFor(1);
  EXPECT_EQ(cam->targetFieldOfView, cam->garageFieldOfView);
}

TEST_F(VehicleTest, CustomisationChangesTheRightAxle) {
  dmtest::LogCapture logs;
  FlatRoad();
  VehicleController* c = Spawn("Bolt", {0, 0.05f, 0});
  VehicleCustomization::SetFrontCambers(c, -4);
  VehicleCustomization::SetRearSuspensionsDistances(c, 0.3f);
  EXPECT_EQ(c->FrontLeftWheelCollider->camber, -4);
  EXPECT_EQ(c->FrontRightWheelCollider->camber, -4);
  // The other axle keeps its defaults: camber 0 behind and, further down, a suspension of 0.2 m in
  // front.
  EXPECT_EQ(c->RearLeftWheelCollider->camber, 0);
  EXPECT_EQ(c->RearRightWheelCollider->suspensionDistance, 0.3f);
  EXPECT_EQ(c->FrontLeftWheelCollider->suspensionDistance, 0.2f);
  // A camber that is not a number and a negative distance are ignored, and the wheels keep the
  // values they had.
  VehicleCustomization::SetRearCambers(c, NAN);
  VehicleCustomization::SetFrontSuspensionsDistances(c, -1);
  EXPECT_EQ(c->RearLeftWheelCollider->camber, 0);
  EXPECT_EQ(c->FrontLeftWheelCollider->suspensionDistance, 0.2f);
  // Rims from the settings' wheel list.
  engine().RegisterTemplate("Wheels/Rim0", [] { return CreateObject("Rim0"); });
  // The list holds one entry, so index 0 fits the rims and index 1 is refused.
  VehicleSettings::Instance().wheels = {"Wheels/Rim0"};
  EXPECT_TRUE(VehicleCustomization::ChangeWheels(c, 0));
  EXPECT_FALSE(VehicleCustomization::ChangeWheels(c, 1));
  ASSERT_TRUE(c->FrontLeftWheelCollider->wheelModel);
  EXPECT_EQ(c->FrontLeftWheelCollider->wheelModel->name, "Rim0");
  engine().RunFor(0.5);
  Vec3 wp;
  Quat wq;
  // After some steps the rim must sit within 5 cm of the pose the wheel reports, which shows that
  // the new model is moved along with the wheel and not left where it was made.
  c->FrontLeftWheelCollider->GetWorldPose(wp, wq);
  EXPECT_LT(Vec3::Distance(c->FrontLeftWheelCollider->wheelModel->transform().position(), wp),
            0.05f);
}

TEST_F(VehicleTest, PlayerControlsFromKeyboardAndTouch) {
  FlatRoad();
  VehicleController* c = Spawn("Bolt", {0, 0.05f, 0}, Quat::Identity(), true);
  engine().RunFor(0.5);
  Input::SetKey("w", true);
  engine().RunFor(0.5);
  // Half a second is enough for a held key to bring the throttle all the way to 1.
  EXPECT_EQ(c->throttleInput, 1);
  EXPECT_GT(c->speed, 5);
  Input::SetKey("w", false);
  // Touch layouts feed the same inputs.
  auto& s = VehicleSettings::Instance();
  auto& ctl = VehicleControls::Instance();
  s.mobileControllerEnabled = true;
  struct Case {
    MobileController layout;
    // Sets the touch state that the layout reads. The expected steering follows from it: a tilt of
    // -0.2 times the sensitivity 2.5 gives -0.5, a wheel angle of 135 gives half lock, and the
    // joystick's x is used as it is.
    std::function<void()> press;
    float steer;
  } cases[] = {
      {MobileController::TouchScreen, [&] { ctl.right.pressed = true; }, 1},
      {MobileController::Gyro,
       [] {
         Input::SetAcceleration({-0.2f, 0, 0});
       },
       -0.5f},
      {MobileController::SteeringWheel, [&] { ctl.steeringWheelAngle = 135; }, 0.5f},
      {MobileController::Joystick,
       [&] {
         ctl.joystick = {-0.25f, 1};
       },
       -0.25f},
  };
  for (auto& k : cases) {
    // State left by the layout before would add to this one's. The tilt lives in Input rather than
    // in the controls, so it is cleared separately.
    VehicleControls::Reset();
    Input::SetAcceleration({});
    s.mobileController = k.layout;
    s.gyroSensitivity = 2.5f;
    k.press();
    VehicleInputs in;
    // Twenty calls of 0.02 s give any easing 0.4 s to arrive at its final value.
    for (int i = 0; i < 20; ++i) in = ctl.Current(0.02f);
    EXPECT_NEAR(in.steer, k.steer, 1e-3f) << static_cast<int>(k.layout);
  }
  VehicleControls::Reset();
  s.mobileController = MobileController::TouchScreen;
  ctl.gas.pressed = true;
  // The same player car now takes its throttle from the touch pedal, through the engine's own
  // steps.
  engine().RunFor(0.5);
  EXPECT_GT(c->throttleInput, 0.9f);
}

TEST_F(VehicleTest, AiChasesATargetOverAWaypointGraph) {
  FlatRoad();
  VehicleController* hunter = Spawn("Mauler", {0, 0.05f, 0});
  GameObject* prey = CreateObject("Prey");
  // 60 m across and 80 m ahead, which is 100 m from the hunter's start.
  prey->transform().SetPosition({60, 0, 80});
  auto* ai = hunter->gameObject()->AddComponent<VehicleAiController>();
  ai->navigationMode = VehicleAiController::NavigationMode::ChaseTarget;
  ai->targetChase = prey;
  auto graph = std::make_shared<WaypointGraph>();
  int a = graph->AddNode({0, 0, 0}), b = graph->AddNode({0, 0, 60}),
      d = graph->AddNode({60, 0, 80});
  graph->Connect(a, b);
  graph->Connect(b, d);
  ai->navigator.graph = graph;
  // The ends lie 5 m or less from the first and last nodes. With no direct edge between those two,
  // the path has to pass the middle node.
  auto path = graph->Path({0, 0, 5}, {58, 0, 79});
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[1], Vec3(0, 0, 60));
  float closest = 1e9f;
  // Twenty seconds at 60 frames a second; only the closest approach counts, because a chasing car
  // may overshoot.
  for (int i = 0; i < 60 * 20; ++i) {
    engine().Step();
    closest = std::min(
        closest, Vec3::Distance(hunter->transform()->position(), prey->transform().position()));
  }
  EXPECT_LT(closest, 12);
  // Following stops short of the target.
  ai->navigationMode = VehicleAiController::NavigationMode::FollowTarget;
  // Eight seconds to settle behind the target, after which a follower should be nearly still
  // instead of ramming it.
  engine().RunFor(8);
  EXPECT_LT(hunter->speed, 10);
}

TEST_F(VehicleTest, EightBotsLapTogether) {
  content::BuildTestOval();
  auto* wps = GameObject::Find("Oval/Waypoints")->GetComponent<WaypointsContainer>();
  std::vector<VehicleAiController*> bots;
  std::vector<CarSheet> sheets = content::LoadCarSheets();
  // The loop below indexes the sheets up to 7, so fewer than eight has to stop the test here.
  ASSERT_GE(sheets.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    Transform& slot = GameObject::Find("Oval/StartSlots/Slot" + std::to_string(i))->transform();
    VehicleController* c =
        Spawn(sheets[static_cast<size_t>(i)].name, slot.position(), slot.rotation());
    auto* ai = c->gameObject()->AddComponent<VehicleAiController>();
    ai->waypointsContainer = wps;
    bots.push_back(ai);
  }
  // Long enough for two laps even when the cars hold each other up; each car must also still be on
  // its wheels.
  engine().RunFor(100);
  for (auto* b : bots) {
    EXPECT_GE(b->lap, 2) << b->gameObject()->name;
    EXPECT_FALSE(b->car()->IsFlipped()) << b->gameObject()->name;
  }
}

TEST_F(VehicleTest, NavMeshOfTheOvalKeepsPathsOnTheRoad) {
  content::BuildTestOval();
  NavMeshSettings settings;
  settings.cellSize = 0.6f;
  auto mesh = NavMesh::BuildFromScene(settings);
  ASSERT_TRUE(mesh);
  // From the start to the far side of the oval: a way around a bend, never across the infield.
  Vec3 from = content::Oval::CentreLine(0),
       to = content::Oval::CentreLine(content::Oval::Length() / 2);
  auto path = mesh->FindPath(from, to);
  // A straight line would have two points, so at least one corner must lie between start and goal.
  ASSERT_GE(path.size(), 3u);
  EXPECT_LT(Vec3::Distance(path.back(), to), 1.5f);
  float length = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    length += Vec3::Distance(path[i - 1], path[i]);
    Vec3 mid = (path[i - 1] + path[i]) * 0.5f;
    // The middle of each leg is checked as well as its ends being on the way: a leg that cuts a
    // bend has its ends on the road and its middle off it.
    EXPECT_LT(std::fabs(content::Oval::Offset(mid)), content::Oval::kWidth / 2) << i;
  }
  EXPECT_GT(length, 2 * content::Oval::kRadius);
  // The infield is ground too, but the walls keep it apart from the road: the way there stops
  // at the inner wall.
  EXPECT_TRUE(mesh->ClosestPoint({0, 0, 0}).has_value());
  // A goal that cannot be reached still gives a path, one that ends at the wall more than 20 m
  // short of it.
  auto blocked = mesh->FindPath(from, {0, 0, 0});
  ASSERT_FALSE(blocked.empty());
  EXPECT_GT(Vec3::Distance(blocked.back(), {0, 0, 0}), 20);
  // A point 50 m above the ground is too far from any mesh to be given a closest point.
  EXPECT_FALSE(mesh->ClosestPoint({0, 50, 0}).has_value());

  // A chasing bot uses the mesh: it reaches a target on the far side by the road.
  Transform& slot = GameObject::Find("Oval/StartSlots/Slot0")->transform();
  VehicleController* hunter = Spawn("Bolt", slot.position(), slot.rotation());
  auto* ai = hunter->gameObject()->AddComponent<VehicleAiController>();
  ai->navigationMode = VehicleAiController::NavigationMode::ChaseTarget;
  ai->navigator.navMesh = mesh;
  GameObject* prey = CreateObject("Prey");
  prey->transform().SetPosition(to);
  ai->targetChase = prey;
  float closest = 1e9f, worst = 0;
  // Thirty seconds at most, ending early once the bot is within 10 m.
  for (int i = 0; i < 60 * 30 && closest > 10; ++i) {
    engine().Step();
    Vec3 p = hunter->transform()->position();
    closest = std::min(closest, Vec3::Distance(p, to));
    worst = std::max(worst, std::fabs(content::Oval::Offset(p)));
  }
  EXPECT_LT(closest, 10);
  EXPECT_LT(worst, content::Oval::kWidth / 2);
  EXPECT_TRUE(ai->navigator.isOnNavMesh());
}

// A map with nothing to walk on gives no mesh, and says so in one line, however it got there.
TEST_F(VehicleTest, ANavigationMeshThatCannotBeBakedSaysSoOnce) {
  GameObject* pole = CreateObject("Pole");
  pole->AddComponent<SphereCollider>();  // a static shape the baker does not walk on
  // The second kind of shape that does not count: a box, but a trigger, which nothing can stand
  // on.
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
    // A fresh log and a fresh mesh for each case, so the count of one line belongs to this build
    // alone.
    dmtest::LogCapture log;
    NavMesh mesh;
    EXPECT_FALSE(mesh.Build({}, c.colliders));
    EXPECT_FALSE(mesh.valid());
    EXPECT_EQ(log.lines().size(), 1u);
  }
  dmtest::LogCapture log;
  // The scene holds just the sphere and the trigger, so this way in fails too. One line means that
  // the inner build and the scene lookup do not both report it.
  EXPECT_EQ(NavMesh::BuildFromScene(), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(VehicleTest, HandbrakeTurnDriftsAndStraightDrivingDoesNot) {
  FlatRoad();
  VehicleController* c = Spawn("Bolt", {0, 0.05f, -1000});
  engine().RunFor(0.5);
  // 70 km/h, or about 19.4 m/s.
  c->rigid()->SetVelocity({0, 0, 70 / 3.6f});
  Drive(c, 0.6f);
  bool drifted = false;
  for (int i = 0; i < 120; ++i) {
    engine().Step();
    // Latches, so a single drifting frame on the straight is enough to fail the check below.
    drifted |= c->driftingNow;
  }
  EXPECT_FALSE(drifted);
  // The throttle of 0.6 stays on from before, so only handbrake and steering are new and the drift
  // is their doing.
  c->handbrakeInput = 1;
  c->steerInput = 1;
  for (int i = 0; i < 90; ++i) {
    engine().Step();
    drifted |= c->driftingNow;
  }
  EXPECT_TRUE(drifted);
  EXPECT_FALSE(c->IsFlipped());
}

TEST_F(VehicleTest, TheOvalSceneLoadsByName) {
  ASSERT_TRUE(engine().HasScene("PhysicsTestOval"));
  ASSERT_TRUE(engine().LoadScene("PhysicsTestOval"));
  // The loaded scene is looked at after a step, once the load has taken effect.
  engine().Step();
  EXPECT_EQ(engine().ActiveScene(), "PhysicsTestOval");
  ASSERT_NE(GameObject::Find("Oval/Ramp"), nullptr);
  ASSERT_NE(GameObject::Find("Oval/Bump"), nullptr);
  EXPECT_EQ(GameObject::Find("Oval/StartSlots")->transform().childCount(), 8);
  std::vector<CarSheet> sheets = content::LoadCarSheets();
  EXPECT_FALSE(sheets.empty());
  for (const auto& sheet : sheets)
    EXPECT_TRUE(engine().HasTemplate("ReadyCars/" + sheet.name)) << sheet.name;
  // Cast from 5 m up, straight down beside the infield: the track has to be solid there, not
  // merely present by name.
  EXPECT_TRUE(Physics::Raycast({content::Oval::kRadius, 5, 0}, Vec3::Down(), nullptr, 10));
}

TEST_F(VehicleTest, CarsBuiltInOneBatchShareOneManager) {
  FlatRoad();
  {
    // The inner block ends the batch, so both cars are complete before the managers are counted.
    // Two cars coming up together must not each make one.
    BuildBatch batch;
    Instantiate(*engine().LoadTemplate("ReadyCars/Bolt"), {0, 0.05f, 0}, Quat::Identity());
    Instantiate(*engine().LoadTemplate("ReadyCars/Rook"), {10, 0.05f, 0}, Quat::Identity());
  }
  EXPECT_EQ(engine().FindObjectsOfType<VehicleSceneManager>().size(), 1u);
  EXPECT_EQ(VehicleSceneManager::Get().allVehicles().size(), 2u);
}

// The zone is its turned box, corners included: a point just inside a corner counts, one just
// past it or past a face does not, however the zone is turned.
TEST_F(VehicleTest, BrakeZoneHoldsItsTurnedBoxToTheCorners) {
  GameObject* g = CreateObject("Zone");
  g->transform().SetPosition({50, 2, -30});
  // A turn that lines up with no axis, so a test against a box along the world's axes would get
  // the corners wrong.
  g->transform().SetEulerAngles({0, 37, 0});
  auto* zone = g->AddComponent<BrakeZone>();
  // Half sizes are 10, 3 and 4, so in the cases below 9.99 along x is inside and 10.02 is outside.
  zone->size = {20, 6, 8};
  struct Case {
    Vec3 local;  // in the zone's own axes
    bool inside;
  } cases[] = {
      {{0, 0, 0}, true},
      {{9.99f, 2.99f, 3.99f}, true},
      {{-9.99f, -2.99f, 3.99f}, true},
      {{10.02f, 0, 0}, false},
      {{10.02f, 3.02f, 4.02f}, false},
      {{0, 0, 4.02f}, false},
      {{0, -3.02f, 0}, false},
      {{30, 0, 0}, false},
      {{0, 0, -3.99f}, true},
  };
  for (const Case& c : cases) {
    // The cases are in the zone's own axes and are carried to world space here, so Contains has to
    // undo both the turn and the shift.
    Vec3 world = g->transform().TransformPoint(c.local);
    EXPECT_EQ(zone->Contains(world), c.inside) << ToString(c.local);
  }
}

TEST_F(VehicleTest, BrakeZonesAndObstacleRaysSlowTheAi) {
  FlatRoad();
  // A straight line of waypoints up +z.
  GameObject* line = CreateObject("Line");
  for (int i = 1; i <= 40; ++i) {
    GameObject* wp = CreateObject("WP" + std::to_string(i), &line->transform());
    // The points run from z = 20 to 800, well past the zone and the wall.
    wp->transform().SetPosition({0, 0.5f, 20.0f * static_cast<float>(i)});
  }
  // Added after the points exist, because the container takes up the children it finds.
  auto* wps = line->AddComponent<WaypointsContainer>();
  GameObject* zoneObj = CreateObject("Zone");
  zoneObj->transform().SetPosition({0, 0, 300});
  auto* zone = zoneObj->AddComponent<BrakeZone>();
  // 100 m long around z = 300, so the zone covers z = 250 to 350.
  zone->size = {20, 10, 100};
  zone->targetSpeed = 40;
  VehicleController* c = Spawn("Bolt", {0, 0.05f, 0});
  auto* ai = c->gameObject()->AddComponent<VehicleAiController>();
  ai->waypointsContainer = wps;
  ai->brakeZones.push_back(zone);
  // With the rays off, the zone is the only thing added here to slow the car.
  ai->useRaycasts = false;
  float before = 0, inside = 0;
  while (c->transform()->position().z < 340 && engine().time() < 60) {
    engine().Step();
    float z = c->transform()->position().z;
    // The peak before the zone shows that the car was fast. Inside, only z = 320 to 340 is
    // measured, which leaves it 70 m after the entry to come down to speed.
    if (z < 250) before = std::max(before, c->speed);
    if (z > 320 && z < 340) inside = std::max(inside, c->speed);
  }
  EXPECT_GT(before, 80);
  EXPECT_LT(inside, 50);

  // A wall across the road ahead: the rays see it and the car slows before it.
  GameObject* wall = CreateObject("Wall");
  wall->transform().SetPosition({0, 1, 600});
  wall->AddComponent<BoxCollider>()->SetSize({30, 2, 1});
  // Now the other way round: no zone and rays on, so the slowing below has to come from seeing the
  // wall.
  ai->brakeZones.clear();
  ai->useRaycasts = true;
  ai->raycastLength = 20;
  ai->maximumSpeed = 70;
  float approach = 0, atWall = 0;
  while (c->transform()->position().z < 595 && engine().time() < 90) {
    engine().Step();
    float z = c->transform()->position().z;
    // Measured at least 30 m before the wall, out of reach of the 20 m rays, so the car still runs
    // freely here.
    if (z > 540 && z < 570) approach = std::max(approach, c->speed);
    // Only the last metres count. A car that stops before z = 593 leaves this at 0, which is below
    // the limit as well.
    if (z > 593) atWall = std::max(atWall, c->speed);
  }
  EXPECT_GT(approach, 60);
  EXPECT_LT(atWall, 45);
}

// A second engine in the same process starts the kit like a fresh process: the settings and
// controls at their defaults, no scene manager, and none of the last run's subscribers (theirs
// would write into a test body or a component that is gone).
TEST_F(VehicleTest, ANewEngineStartsTheKitLikeAFreshProcess) {
  FlatRoad();
  int spawned = 0, destroyed = 0, aiSpawned = 0, aiDestroyed = 0;
  // No tokens are kept, on purpose: dropping these subscribers is the new engine's job, and the
  // counts further down check it.
  VehicleSceneManager::OnVehicleSpawned().Add([&](VehicleController*) { ++spawned; });
  VehicleSceneManager::OnVehicleDestroyed().Add([&](VehicleController*) { ++destroyed; });
  VehicleSceneManager::OnAIVehicleSpawned().Add([&](VehicleAiController*) { ++aiSpawned; });
  VehicleSceneManager::OnAIVehicleDestroyed().Add([&](VehicleAiController*) { ++aiDestroyed; });
  VehicleSettings& settings = VehicleSettings::Instance();
  // The values set from here on are changed from their defaults, so that each check after the
  // restart can tell a reset from a value nobody touched.
  settings.units = SpeedUnit::MPH;
  settings.mobileControllerEnabled = true;
  settings.wheels = {"Wheels/Rim0"};
  settings.behaviorSelectedIndex = 2;
  settings.audioMixer.SetFloat("volume", -20);
  VehicleControls::Instance().gas.pressed = true;
  VehicleControls::Instance().joystick = {1, 1};
  VehicleController* car = Spawn("Bolt", {0, 0.05f, 0}, Quat::Identity(), true);
  car->gameObject()->AddComponent<VehicleAiController>();
  engine().RunFor(0.2);
  ASSERT_NE(VehicleSceneManager::Instance(), nullptr);
  EXPECT_EQ(spawned, 1);
  EXPECT_EQ(aiSpawned, 1);

  // The cars are destroyed with the engine while the old subscribers are still listening, so each
  // gets its last event before it is dropped.
  engine_.reset();
  EXPECT_EQ(destroyed, 1);  // the old engine's cars went with it
  EXPECT_EQ(aiDestroyed, 1);
  engine_ = std::make_unique<Engine>(MakeVirtualClock());
  content::RegisterPhysicsContent(engine());
  EXPECT_EQ(VehicleSceneManager::Instance(), nullptr);
  EXPECT_EQ(VehicleSceneManager::OnVehicleSpawned().Count(), 0u);
  EXPECT_EQ(VehicleSceneManager::OnVehicleDestroyed().Count(), 0u);
  EXPECT_EQ(VehicleSceneManager::OnAIVehicleSpawned().Count(), 0u);
  EXPECT_EQ(VehicleSceneManager::OnAIVehicleDestroyed().Count(), 0u);
  const VehicleSettings& fresh = VehicleSettings::Instance();
  EXPECT_EQ(fresh.units, SpeedUnit::KMH);
  EXPECT_FALSE(fresh.mobileControllerEnabled);
  EXPECT_TRUE(fresh.wheels.empty());
  EXPECT_EQ(fresh.behaviorSelectedIndex, 0);
  EXPECT_EQ(fresh.behaviorTypes.size(), 3u);
  // Starts at 1, so reading 0 shows that the mixer wrote its default and did not leave the
  // variable alone.
  float volume = 1;
  ASSERT_TRUE(fresh.audioMixer.GetFloat("volume", volume));
  EXPECT_EQ(volume, 0);
  EXPECT_FALSE(VehicleControls::Instance().gas.pressed);
  EXPECT_EQ(VehicleControls::Instance().joystick.x, 0);
  // The new run's cars reach only the new run's subscribers.
  FlatRoad();
  int spawnedNow = 0;
  VehicleSceneManager::OnVehicleSpawned().Add([&](VehicleController*) { ++spawnedNow; });
  VehicleController* next = Spawn("Bolt", {0, 0.05f, 0}, Quat::Identity(), true);
  next->gameObject()->AddComponent<VehicleAiController>();
  engine().RunFor(0.2);
  EXPECT_EQ(spawnedNow, 1);
  // The old counters stand where they were, so the new car did not reach the first run's
  // subscribers.
  EXPECT_EQ(spawned, 1);
  EXPECT_EQ(aiSpawned, 1);
  EXPECT_EQ(VehicleSceneManager::Instance()->activePlayerVehicle.get(), next);
}

// A wheel keeps its last ground hit between steps; while the match is paused no step runs, so
// a ramp destroyed meanwhile must read as gone, not as a collider that is no longer there.
TEST_F(VehicleTest, AWheelsGroundHitLetsGoOfADestroyedCollider) {
  GameObject* ramp = CreateObject("Ramp");
  // The box's top is at y = 0, and the car hangs 0.4 m above it.
  ramp->transform().SetPosition({0, -0.5f, 0});
  ramp->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
  GameObject* car = CreateObject("Car");
  car->transform().SetPosition({0, 0.4f, 0});
  // Kinematic, so the car neither falls nor bounces and the wheel looks at the same spot
  // throughout.
  car->AddComponent<Rigidbody>()->SetKinematic(true);
  GameObject* w = CreateObject("FL", &car->transform());
  auto* wheel = w->AddComponent<WheelCollider>();
  engine().RunFor(0.2);
  WheelHit hit;
  ASSERT_TRUE(wheel->GetGroundHit(hit));
  ASSERT_TRUE(hit.collider);
  EXPECT_EQ(hit.collider->gameObject(), ramp);

  // With time stopped, frames still run and carry out the destruction, but no fixed step looks for
  // the ground again. The hit is therefore the old one.
  engine().SetTimeScale(0);
  Destroy(ramp);
  Frames(2);
  ASSERT_TRUE(wheel->GetGroundHit(hit));  // no step since: the wheel still stands where it was
  EXPECT_FALSE(hit.collider);
  // The stored hit is checked besides the copy handed out, since both can be read by the rest of
  // the kit.
  EXPECT_FALSE(wheel->hit().collider);
}

// A wheel, a light or a body part can go while its car lives on (the game tears a wheel off, a
// light's object is destroyed): the car drives, takes damage, repairs and is customised with
// what is left.
TEST_F(VehicleTest, TheCarPassesOverWheelsLightsAndPartsThatAreGone) {
  FlatRoad();
  VehicleController* c = Spawn("Bolt", {0, 0.05f, 0});
  VehicleDamage* d = c->damage.get();
  ASSERT_NE(d, nullptr);
  Part* part = c->gameObject()->AddComponent<Part>();
  d->parts.push_back(part);
  engine().RunFor(0.3);
  ASSERT_EQ(d->lights.size(), 4u);
  ASSERT_EQ(d->wheels.size(), 4u);
  GameObject* head = c->transform()->Find("HeadLight_L")->gameObject();
  Destroy(c->RearLeftWheelCollider->gameObject());
  Destroy(head);
  Destroy(part);
  // The three objects are gone after this step, and from here on the references to them read as
  // empty.
  engine().Step();
  EXPECT_FALSE(c->RearLeftWheelCollider);
  // Counts the empty references in a list. The lists keep their length and hold one dead entry
  // each, so whoever walks them has to test each entry.
  auto gone = [](const auto& refs) {
    return std::count_if(refs.begin(), refs.end(), [](const auto& r) { return !r; });
  };
  EXPECT_EQ(gone(c->allWheelColliders), 1);
  EXPECT_EQ(gone(c->lights), 1);
  EXPECT_EQ(gone(d->wheels), 1);
  EXPECT_EQ(gone(d->lights), 1);
  EXPECT_EQ(gone(d->parts), 1);

  Drive(c, 1);
  engine().RunFor(2);
  EXPECT_TRUE(c->transform()->position().IsFinite());
  EXPECT_GT(c->speed, 10);
  d->ApplyDamage(c->transform()->position(), 50, true);
  VehicleLight* tail =
      c->transform()->Find("BrakeLight_L")->gameObject()->GetComponent<VehicleLight>();
  // Damage of 50 spread without regard to distance is enough to break a lamp, although the list it
  // is reached through has a gap.
  EXPECT_TRUE(tail->broken);
  c->Repair();
  engine().Step();
  EXPECT_EQ(d->repairs(), 1);
  EXPECT_FALSE(tail->broken);
  VehicleCustomization::SetRearCambers(c, 3);
  // The right wheel is set even though its partner on the same axle no longer exists.
  EXPECT_EQ(c->RearRightWheelCollider->camber, 3);
  engine().RegisterTemplate("Wheels/Rim0", [] { return CreateObject("Rim0"); });
  VehicleSettings::Instance().wheels = {"Wheels/Rim0"};
  EXPECT_TRUE(VehicleCustomization::ChangeWheels(c, 0));
  EXPECT_TRUE(c->RearRightWheelCollider->wheelModel);
}

// Waypoints can go while a bot follows them: it steps over the gone ones, going round past the
// end still counts a lap, and with every waypoint gone it heads nowhere.
TEST_F(VehicleTest, AiStepsOverWaypointsThatAreGone) {
  FlatRoad();
  GameObject* square = CreateObject("Square");
  std::vector<GameObject*> corners;
  for (Vec3 p : {Vec3(0, 0.5f, 60), Vec3(60, 0.5f, 60), Vec3(60, 0.5f, 0), Vec3(0, 0.5f, 0)}) {
    corners.push_back(CreateObject("WP", &square->transform()));
    corners.back()->transform().SetPosition(p);
  }
  // Created after the corners, so that it finds all four as its children.
  auto* wps = square->AddComponent<WaypointsContainer>();
  ASSERT_EQ(wps->waypoints.size(), 4u);
  VehicleController* c = Spawn("Bolt", {0, 0.05f, -40});
  auto* ai = c->gameObject()->AddComponent<VehicleAiController>();
  ai->waypointsContainer = wps;
  ai->useRaycasts = false;
  // Points 1 and 3 go, which leaves one gap in the middle of the list and one at its end.
  Destroy(corners[1]);
  Destroy(corners[3]);
  engine().Step();

  ai->currentWaypointIndex = 1;
  // Called directly instead of stepping the engine, so the driver decides once and the car does
  // not move.
  ai->OnFixedStep();
  EXPECT_EQ(ai->currentWaypointIndex, 2);
  EXPECT_EQ(ai->lap, 0);
  EXPECT_LT(Vec3::Distance(ai->TargetPoint(), corners[2]->transform().position()), 1e-3f);
  ai->currentWaypointIndex = 3;
  // Index 3 is gone and is the last, so the search goes round to 0, and that counts as a lap like
  // driving past it would.
  ai->OnFixedStep();
  EXPECT_EQ(ai->currentWaypointIndex, 0);
  EXPECT_EQ(ai->lap, 1);
  // Points stepped over because they are gone are not counted as passed.
  EXPECT_EQ(ai->totalWaypointPassed, 0);

  Destroy(corners[0]);
  Destroy(corners[2]);
  engine().RunFor(1);
  // With nothing left to find, going round the empty list must neither loop for ever nor run up
  // laps. The target becomes the car's own position.
  EXPECT_EQ(ai->lap, 1);
  EXPECT_EQ(ai->totalWaypointPassed, 0);
  EXPECT_LT(Vec3::Distance(ai->TargetPoint(), c->transform()->position()), 1.0f);
}

// The wheel model's pose follows each change of steer and camber exactly as the turns multiplied
// out afresh would, however often the pose is asked for in between.
TEST_F(VehicleTest, TheWheelModelsTurnFollowsEachChangeOfSteerAndCamber) {
  VehicleController* c = Spawn("Bolt", {0, 5, 0}, Quat::Euler(3, 20, -2));
  ASSERT_NE(c, nullptr);
  WheelCollider* w = c->FrontLeftWheelCollider.get();
  ASSERT_NE(w, nullptr);
  // Read once: no step runs in this test, so the wheel's own rotation stays as it is while steer
  // and camber change.
  const Quat wr = w->transform()->rotation();
  struct Case {
    float steer, camber;
  };
  // Covers a repeat, a change of steer alone, of camber alone, a return to zero and a return to an
  // earlier pair. -0.0 equals 0 when compared, so a check for change may treat it as none and the
  // pose must still match.
  for (Case k : {Case{12, -3}, Case{12, -3}, Case{-7.5f, -3}, Case{-7.5f, 1.25f}, Case{0, 0},
                 Case{-0.0f, 0}, Case{12, -3}}) {
    w->steerAngle = k.steer;
    w->camber = k.camber;
    // Asked twice, so an answer kept from the first call is compared as strictly as a fresh one.
    for (int ask = 0; ask < 2; ++ask) {
      Vec3 p;
      Quat q;
      w->GetWorldPose(p, q);
      EXPECT_EQ(
          q, wr * Quat::Euler(0, k.steer, 0) * Quat::Euler(0, 0, 0) * Quat::Euler(0, 0, k.camber))
          << "steer " << k.steer << " camber " << k.camber;
    }
  }
}

// Moving a waypoint, or trusting more grip, after the driver has looked down the road changes
// how it drives into the bend as a first look would.
TEST_F(VehicleTest, TheAiSeesAWaypointMovedAfterItLookedDownTheRoad) {
  FlatRoad();
  GameObject* line = CreateObject("Line");
  std::vector<GameObject*> points;
  for (int i = 0; i < 12; ++i) {
    points.push_back(CreateObject("WP" + std::to_string(i), &line->transform()));
    // Twelve points 20 m apart, straight up +z.
    points.back()->transform().SetPosition({0, 0.5f, 20.0f * static_cast<float>(i)});
  }
  auto* wps = line->AddComponent<WaypointsContainer>();
  VehicleController* c = Spawn("Bolt", {0, 0.05f, 5});
  auto* ai = c->gameObject()->AddComponent<VehicleAiController>();
  ai->waypointsContainer = wps;
  ai->useRaycasts = false;
  ai->maximumSpeed = 300;
  engine().Step();
  // The car holds still (no step runs); each look feeds its inputs from this speed.
  auto look = [&] {
    // The driver may move the index on and the inputs change with speed, so both are set back
    // before each look. Two looks then differ only by what the test changed in between.
    ai->currentWaypointIndex = 1;
    c->speed = 120;
    ai->OnFixedStep();
    return std::pair{c->throttleInput, c->brakeInput};
  };
  const auto straight = look();
  EXPECT_GT(straight.first, 0);
  EXPECT_EQ(straight.second, 0);

  // Point 3 moves 30 m sideways, so the way from point 2 at z = 40 bends by about 56 degrees (30
  // across for 20 ahead).
  points[3]->transform().SetPosition({30, 0.5f, 60});
  const auto bend = look();
  EXPECT_EQ(bend.first, 0);
  EXPECT_GT(bend.second, 0);
  // The brake must be on but not at its limit, or the change in grip below could not show.
  EXPECT_LT(bend.second, 1);

  ai->cornerGrip *= 2;
  const auto grippy = look();
  EXPECT_LT(grippy.second, bend.second);
  // Doubling and halving are exact in floating point, so the grip is back to the very same number
  // and the inputs can be compared for equality.
  ai->cornerGrip /= 2;
  EXPECT_EQ(look(), bend);

  points[3]->transform().SetPosition({0, 0.5f, 60});
  // With the point back in place the first result must return, which shows that nothing of the
  // bend was kept.
  EXPECT_EQ(look(), straight);
}

// The indicators blink the first half of each second on the side (or sides) switched on; the
// other lights never do.
TEST_F(VehicleTest, IndicatorsBlinkOnTheirSideOnly) {
  FlatRoad();
  VehicleController* c = Spawn("Bolt", {0, 0.05f, 0});
  auto add = [&](VehicleLight::LightType type) {
    GameObject* g = CreateObject("Lamp", &c->gameObject()->transform());
    auto* l = g->AddComponent<VehicleLight>();
    l->lightType = type;
    return l;
  };
  VehicleLight* left = add(VehicleLight::LightType::IndicatorLeft);
  VehicleLight* right = add(VehicleLight::LightType::IndicatorRight);
  VehicleLight* tail = add(VehicleLight::LightType::TailLight);
  engine().Step();
  struct Case {
    // 1 is the left side, 2 the right, and 3 is both at once.
    int indicators;
    bool left, right;
  };
  for (Case k :
       {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
    c->indicatorsOn = k.indicators;
    int lit = 0;
    for (int frame = 0; frame < 90; ++frame) {
      engine().Step();
      // Taken from the engine's time after the step, so the lamps must have used this same frame's
      // time; one frame of lag would fail at each half second.
      const bool firstHalf = std::fmod(engine().time(), 1.0) < 0.5;
      EXPECT_EQ(left->intensity, k.left && firstHalf ? 1 : 0) << k.indicators;
      EXPECT_EQ(right->intensity, k.right && firstHalf ? 1 : 0) << k.indicators;
      EXPECT_EQ(tail->intensity, 0);
      // Adds 1 for a frame in which either lamp is lit. At 60 frames a second, 90 frames hold at
      // least 30 lit ones wherever the second begins, so asking for more than 20 shows that the
      // lamps did light.
      lit += left->intensity > 0 || right->intensity > 0;
    }
    if (k.indicators == 0)
      EXPECT_EQ(lit, 0);
    else
      EXPECT_GT(lit, 20) << k.indicators;
  }
}

}  // namespace
