// Pickups and the timed power-ups they give: the first car through takes a pickup, the kicks are
// the authored size whatever the car weighs, the shield and the damage boost last their time and
// leave the car as they found it, and a speed strip pushes a car once a step.
#include <cmath>

#include "gameplay/world/DamageAbility.h"
#include "gameplay/world/PowerUp.h"
#include "gameplay/world/Shield.h"
#include "gameplay/world/SpeedLine.h"
#include "tests/gameplay/world/world_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class PowerUpTest : public WorldTest {
 protected:
  template <class T>
  T* Pickup(Vec3 at, Vec3 euler = {}) {
    dm::GameObject* go = dm::CreateObject("Pickup");
    go->transform().SetPositionAndRotation(at, dm::Quat::Euler(euler));
    T* p = nullptr;
    {
      dm::BuildBatch batch;
      auto* zone = go->AddComponent<dm::BoxCollider>();
      zone->SetSize({3, 3, 3});
      zone->SetTrigger(true);
      p = go->AddComponent<T>();
      p->myGO = dm::CreateObject("Visual", &go->transform());
    }
    return p;
  }
  static Vec3 Velocity(dm::VehicleController* car) { return car->rigid()->velocity(); }
};

void ExpectNear(Vec3 a, Vec3 b, float eps = 0.01f) {
  EXPECT_LT(Vec3::Distance(a, b), eps) << a.x << " " << a.y << " " << a.z;
}

TEST_F(PowerUpTest, TheFirstCarThroughTakesAPickupAndTheNextFindsItGone) {
  auto* nitro = Pickup<PowerUpNitro>({0, 0, 0});
  // A body that is not a car takes nothing and leaves the pickup there.
  dm::GameObject* crate = dm::CreateObject("Crate");
  crate->AddComponent<dm::Rigidbody>()->SetUseGravity(false);
  crate->AddComponent<dm::BoxCollider>();
  Frames(2);
  EXPECT_FALSE(nitro->isPicked);
  EXPECT_TRUE(nitro->myGO->activeSelf());

  dm::VehicleController* first = Car("First", {{0, 0, 0}});
  dm::VehicleController* second = Car("Second", {{0.5f, 0, 0}});
  first->NoS = second->NoS = 0;
  Frames(2);
  EXPECT_TRUE(nitro->isPicked);
  EXPECT_FALSE(nitro->myGO->activeSelf());
  // Both entered in the same step: one of them got the tank.
  EXPECT_EQ((first->NoS == first->NoSFull) + (second->NoS == second->NoSFull), 1);
  EXPECT_TRUE(first->NoS == 0 || second->NoS == 0);
}

TEST_F(PowerUpTest, KicksAreTheAuthoredMetresPerSecondWhateverTheCarWeighs) {
  struct Case {
    const char* kind;
    Vec3 pickupEuler, carEuler;
    float force;
    Vec3 kick;
  } cases[] = {
      {"jump", {0, 0, 0}, {0, 0, 0}, 10, {0, 10, 0}},
      {"jump tilted", {0, 0, -90}, {0, 0, 0}, 6, {6, 0, 0}},  // the pickup's own up
      {"speed", {0, 0, 0}, {0, 90, 0}, 10, {10, 0, 0}},       // the car's own forward
      {"speed", {0, 45, 0}, {0, 0, 0}, 4, {0, 0, 4}},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    x += 50;
    dm::VehicleController* car = Car("Car", {{x, 0, 0}});
    car->transform()->SetRotation(dm::Quat::Euler(c.carEuler));
    if (std::string(c.kind).rfind("jump", 0) == 0)
      Pickup<PowerUpJump>({x, 0, 0}, c.pickupEuler)->force = c.force;
    else
      Pickup<PowerUpSpeed>({x, 0, 0}, c.pickupEuler)->force = c.force;
    Frames(3);
    // Not force × 1500 m/s: the velocity change already leaves the mass out.
    ExpectNear(Velocity(car), c.kick);
  }
}

TEST_F(PowerUpTest, NitroFillsTheTankAndHealMendsACarThatIsNotWrecked) {
  dm::VehicleController* car = Car("Car", {{0, 0, 0}, false, 1, true});
  Frames(1);
  auto* health = car->GetComponent<CarHealth>();
  ASSERT_TRUE(health);
  health->SetCarHp(5);
  car->NoS = 3;
  Pickup<PowerUpNitro>({0, 0, 0})->DoAction(car);
  EXPECT_FLOAT_EQ(car->NoS, car->NoSFull);
  Pickup<PowerUpHeal>({0, 0, 0})->DoAction(car);
  EXPECT_FLOAT_EQ(health->CarHp(), health->originalCarHP);
}

TEST_F(PowerUpTest, TheDamageBoostDoublesTheCarsHitsFor333Seconds) {
  dm::VehicleController* car = Car("Car", {{0, 0, 0}});
  Pickup<PowerUpDamage>({0, 0, 0})->DoAction(car);
  auto* boost = car->GetComponent<DamageAbility>();
  ASSERT_TRUE(boost);
  EXPECT_FLOAT_EQ(boost->xDamage, 2);
  Mark();
  Until(332.9);
  EXPECT_TRUE(car->GetComponent<DamageAbility>());
  Until(333.1);
  EXPECT_FALSE(car->GetComponent<DamageAbility>());
}

TEST_F(PowerUpTest, ShieldsHoldOffCollisionDamageAndTheLastToEndPutsBackWhatTheCarHad) {
  struct Check {
    double at;
    bool useDamage;
    int shields;
  };
  struct Case {
    const char* name;
    bool damageBefore;
    std::vector<double> takes;
    std::vector<Check> checks;
  } cases[] = {
      {"one shield", true, {0}, {{0.1, false, 1}, {9.9, false, 1}, {10.1, true, 0}}},
      {"taken with the damage already off", false, {0}, {{5, false, 1}, {10.1, false, 0}}},
      // The second shield starts while the first holds the switch off: the car must not come
      // out of both with its collision damage off for good, nor lose the second one's cover.
      {"stacked",
       true,
       {0, 5},
       {{5.1, false, 2}, {10.1, false, 1}, {14.9, false, 1}, {15.1, true, 0}}},
  };
  dm::Template bubble("Effects/Bubble", [] { return dm::CreateObject("Bubble"); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dm::VehicleController* car = Car("Car", {{0, 0, 0}});
    car->useDamage = c.damageBefore;
    auto* pickup = Pickup<PowerUpShield>({0, 100, 0});
    pickup->shieldPrefab = std::make_shared<const dm::Template>(bubble);
    Mark();
    size_t next = 0;
    for (const Check& k : c.checks) {
      while (next < c.takes.size() && c.takes[next] <= k.at) {
        Until(c.takes[next]);
        pickup->DoAction(car);
        ++next;
      }
      Until(k.at);
      SCOPED_TRACE(k.at);
      EXPECT_EQ(car->useDamage, k.useDamage);
      EXPECT_EQ(static_cast<int>(car->GetComponents<Shield>().size()), k.shields);
      // Each shield's bubble goes with it.
      int bubbles = 0;
      for (dm::Transform* t : car->transform()->children())
        bubbles += t->gameObject()->name == "Bubble";
      EXPECT_EQ(bubbles, k.shields);
    }
    dm::Destroy(car->gameObject());
    dm::Destroy(pickup->gameObject());
    Frames(1);
  }
}

TEST_F(PowerUpTest, AStripPushesACarOnceAStepAlongItsForward) {
  // 10 steps of 0.001 × 1500 kg: 15 m/s, however many of its colliders lie on the strip.
  dm::GameObject* go = dm::CreateObject("Strip");
  go->transform().SetRotation(dm::Quat::Euler(0, 90, 0));  // forward is +x
  {
    dm::BuildBatch batch;
    auto* zone = go->AddComponent<dm::BoxCollider>();
    zone->SetSize({20, 4, 40});
    zone->SetTrigger(true);
    go->AddComponent<SpeedLine>();
  }
  int touched = 0;
  SpeedLine::OnSpeedLineTouched.Add([&] { ++touched; });
  dm::VehicleController* car = Car("Car", {{-10, 0, 0}, false, 3});
  Frames(10);
  car->rigid()->SetPosition({0, 50, 0});  // off the strip
  Frames(2);
  ExpectNear(Velocity(car), {15, 0, 0});
  EXPECT_EQ(touched, 1);
  // Back over the strip, and over it again: the listeners heard of it the first time only.
  for (int i = 0; i < 2; ++i) {
    car->rigid()->SetVelocity(Vec3::Zero());
    car->rigid()->SetPosition({-10, 0, 0});
    Frames(3);
    car->rigid()->SetPosition({0, 50, 0});
    Frames(2);
  }
  EXPECT_EQ(touched, 1);
  EXPECT_TRUE(go->GetComponent<SpeedLine>()->playerTouched);
}

TEST_F(PowerUpTest, ABotOnAStripIsPushedButTellsNobody) {
  dm::GameObject* go = dm::CreateObject("Strip");
  {
    dm::BuildBatch batch;
    auto* zone = go->AddComponent<dm::BoxCollider>();
    zone->SetSize({20, 4, 40});
    zone->SetTrigger(true);
    go->AddComponent<SpeedLine>();
  }
  int touched = 0;
  SpeedLine::OnSpeedLineTouched.Add([&] { ++touched; });
  dm::VehicleController* bot = Car("Bot", {{0, 0, -10}, true});
  Frames(4);
  EXPECT_GT(Velocity(bot).z, 1);
  EXPECT_EQ(touched, 0);
  EXPECT_FALSE(go->GetComponent<SpeedLine>()->playerTouched);
}

}  // namespace
}  // namespace dmtest
