// The arena machines on the virtual clock (the excavator, the crane and the flooding basin at
// each boundary of their cycles, and their reset), and the hazards' damage with the cooldown
// that every car shares.
#include <cmath>

#include "gameplay/car/CarHealth.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/world/ArenaMachines.h"
#include "platform/physics.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class ArenaMachinesTest : public StateTest {
 protected:
  // Runs frames until `t` seconds of game time have passed since the test's clock mark.
  void Until(double t) {
    while (engine().time() - t0_ < t - 1e-6) Frames(1);
  }
  void Mark() { t0_ = engine().time(); }
  dm::GameObject* Child(dm::GameObject* parent, const char* name) {
    return dm::CreateObject(name, &parent->transform());
  }
  // A car body with health, and the damage it receives.
  CarHealth* Car(const char* name) {
    // Health lives in a match only: a bootstrap that resolves no mode stands for it.
    if (!GameModManager::Instance) {
      dm::GameObject* boot = dm::CreateObject("GameModManager");
      boot->SetActive(false);
      GameModManager::Instance = boot->AddComponent<GameModManager>();
    }
    dm::GameObject* go = dm::CreateObject(name);
    go->AddComponent<dm::Rigidbody>();
    go->AddComponent<dm::BoxCollider>()->SetSize({2, 1, 4});
    return go->AddComponent<CarHealth>();
  }
  static dm::Collider* ColliderOf(CarHealth* h) { return h->GetComponent<dm::BoxCollider>(); }
  double t0_ = 0;
};

TEST_F(ArenaMachinesTest, TheExcavatorWaitsLowersWorksAndRaisesOnItsTimeline) {
  dm::GameObject* root = dm::CreateObject("Bagger");
  dm::GameObject* tower = Child(root, "Tower");
  dm::GameObject* arm = Child(tower, "Arm");
  dm::GameObject* wheel = Child(arm, "Wheel");
  dm::GameObject* dust = Child(root, "Dust");
  KruppBagger* b = nullptr;
  {
    dm::BuildBatch batch;
    wheel->AddComponent<dm::Rigidbody>()->SetKinematic(true);
    auto* saw = wheel->AddComponent<KruppSaw>();
    b = root->AddComponent<KruppBagger>();
    b->sawScript = saw;
    b->tower = tower;
    b->arm = arm;
    b->ParticlesFX = dust;
  }
  Frames(1);
  Mark();
  ASSERT_TRUE(b->sawRB);
  EXPECT_FALSE(dust->activeSelf());
  struct Point {
    double at;
    bool up, tweening, dusty;
    float armZ, saw;
  } timeline[] = {
      {4.9, true, false, false, 0, 0},       // raised, waiting 5 s
      {6.5, true, true, false, -1, -1},      // lowering over 3 s
      {8.1, false, false, true, 18, 30},     // working, wheel at full speed
      {12.9, false, false, true, 18, 30},    // still working at 5 s
      {13.6, false, true, false, 18, -1},    // raising: the wheel slows over 1.5 s
      {14.6, false, true, false, 18, 0},     // the wheel stands, the arm waits 1 s
      {18.6, true, false, false, 0, 0},      // the arm is up 3 s later
      {23.4, true, false, false, 0, 0},      // and waits again
  };
  for (const Point& p : timeline) {
    SCOPED_TRACE(p.at);
    Until(p.at);
    EXPECT_EQ(b->isUp, p.up);
    EXPECT_EQ(b->isTweening, p.tweening);
    EXPECT_EQ(dust->activeSelf(), p.dusty);
    float z = arm->transform().localEulerAngles().z;
    if (z > 180) z -= 360;
    if (p.armZ >= 0) {
      EXPECT_NEAR(z, p.armZ, 0.5f);
    } else {
      EXPECT_GT(z, 0.5f);
      EXPECT_LT(z, 17.5f);
    }
    if (p.saw >= 0) {
      EXPECT_NEAR(b->sawSpeed, p.saw, 0.01f);
    } else {
      EXPECT_GT(b->sawSpeed, 0.1f);
      EXPECT_LT(b->sawSpeed, 29.9f);
    }
  }
}

TEST_F(ArenaMachinesTest, TheTowerSwingsAwayFromTheBlockedSector) {
  struct Case {
    float yaw;
    int s;
    float swing;
  } cases[] = {{0, 1, 25}, {0, -1, -25}, {-80, -1, -55}, {-140, 1, -165}, {-90, -1, -65},
               {170, 1, 195}, {200, 1, 175}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(KruppBagger::SwingYaw(c.yaw, c.s), c.swing) << c.yaw << " " << c.s;
  // After raising: a heading in the blocked sector is replaced by the drawn fallback.
  EXPECT_FLOAT_EQ(KruppBagger::RaiseYaw(0, 1, 100, 42), 100);
  EXPECT_FLOAT_EQ(KruppBagger::RaiseYaw(0, -1, 120, 42), 42);
  EXPECT_FLOAT_EQ(KruppBagger::RaiseYaw(0, -1, 90, 42), -90);
}

TEST_F(ArenaMachinesTest, TheCraneFirstTravelsTowardsMinusXThenLowersAndRaisesItsContainer) {
  dm::GameObject* root = dm::CreateObject("Crane");
  dm::GameObject* carriage = Child(root, "Cozel");
  dm::GameObject* box = Child(carriage, "Container");
  box->transform().SetLocalPosition({0, 0, 1});
  {
    dm::BuildBatch batch;
    auto* c = root->AddComponent<CozelTweening>();
    c->Cozel = carriage;
    c->Container = box;
  }
  Mark();
  struct Point {
    double at;
    float x, z;
  } timeline[] = {{2.9, 0, 1},      {18.1, -110, 1},   {20.0, -110, 1},  {25.1, -110, 0.843f},
                  {30.0, -110, 0.843f}, {35.1, -110, 1}, {37.9, -110, 1}, {53.2, 0, 1}};
  for (const Point& p : timeline) {
    SCOPED_TRACE(p.at);
    Until(p.at);
    EXPECT_NEAR(carriage->transform().localPosition().x, p.x, 0.05f);
    EXPECT_NEAR(box->transform().localPosition().z, p.z, 0.002f);
  }
}

class BasinTest : public ArenaMachinesTest {
 protected:
  void Build() {
    dm::GameObject* root = dm::CreateObject("Basin");
    water = Child(root, "Water");
    walls = Child(root, "Walls");
    falls = Child(root, "Waterfalls");
    danger = Child(root, "Danger");
    water->transform().SetLocalPosition({0, -8, 0});
    walls->transform().SetLocalPosition({0, 13.44f, 0});
    falls->SetActive(false);
    danger->SetActive(false);
    dm::BuildBatch batch;
    basin = root->AddComponent<DynamicWater>();
    basin->water = water;
    basin->walls = walls;
    basin->waterfalls = falls;
    basin->dangerCube = danger;
  }
  DynamicWater* basin = nullptr;
  dm::GameObject *water = nullptr, *walls = nullptr, *falls = nullptr, *danger = nullptr;
};

TEST_F(BasinTest, TheBasinFloodsAndDrainsOnItsTimeline) {
  Build();
  Mark();
  struct Point {
    double at;
    float wallsY, waterY;
    bool dry, moving, falls, danger;
  } timeline[] = {
      {4.9, 13.44f, -8, true, false, false, false},   // dry for 5 s
      {8.1, 3, -8, true, true, true, true},           // walls down in 3 s
      {11.1, 3, -2.5f, false, false, true, true},     // water up in 3 s
      {15.9, 3, -2.5f, false, false, true, true},     // flooded for 5 s
      {19.2, 13.44f, -8, true, false, false, false},  // drained in 3 s
  };
  for (const Point& p : timeline) {
    SCOPED_TRACE(p.at);
    Until(p.at);
    EXPECT_NEAR(walls->transform().localPosition().y, p.wallsY, 0.01f);
    // The water starts up as soon as the walls are down.
    EXPECT_NEAR(water->transform().localPosition().y, p.waterY, 0.25f);
    EXPECT_EQ(basin->isUp, p.dry);
    EXPECT_EQ(basin->isTweening, p.moving);
    EXPECT_EQ(falls->activeSelf(), p.falls);
    EXPECT_EQ(danger->activeSelf(), p.danger);
  }
}

TEST_F(BasinTest, AResetStopsTheRunningFloodBeforeItPutsTheBasinBack) {
  Build();
  Mark();
  Until(6.5);  // the walls are half way down
  ASSERT_TRUE(basin->isTweening);
  basin->ResetMe();
  Until(9.6);
  EXPECT_NEAR(walls->transform().localPosition().y, 13.44f, 0.01f);
  EXPECT_NEAR(water->transform().localPosition().y, -8, 0.01f);
  EXPECT_FALSE(falls->activeSelf());
}

TEST_F(ArenaMachinesTest, AResetStopsTheExcavatorsCycleBeforeItPutsItBack) {
  dm::GameObject* root = dm::CreateObject("Bagger");
  dm::GameObject* tower = Child(root, "Tower");
  dm::GameObject* arm = Child(tower, "Arm");
  KruppBagger* b = nullptr;
  {
    dm::BuildBatch batch;
    b = root->AddComponent<KruppBagger>();
    b->tower = tower;
    b->arm = arm;
  }
  Mark();
  Until(6.5);  // lowering
  b->ResetMe();
  Until(8.5);  // the lowering would have ended at 8 s and swung the tower
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 0, 0.5f);
  EXPECT_FALSE(b->isTweening);
  EXPECT_TRUE(b->isUp);
  Until(10);
  float yaw = tower->transform().localEulerAngles().y;
  if (yaw > 180) yaw -= 360;
  EXPECT_NEAR(yaw, 0, 0.01f);
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 0, 0.01f);
}

TEST_F(ArenaMachinesTest, TwoCarsInAVolumeShareItsCooldown) {
  CarHealth* a = Car("A");
  CarHealth* c = Car("B");
  Frames(1);
  float total = 0;
  int hits = 0;
  CarHealth::OnDamageTaken.Add([&](float d, dm::VehicleController*, dm::VehicleController*) {
    total += d;
    ++hits;
  });
  dm::GameObject* vol = dm::CreateObject("Container");
  auto* trigger = vol->AddComponent<ContainerDamageTrigger>();
  dm::GameObject* w = dm::CreateObject("Wheel");
  auto* saw = w->AddComponent<KruppSaw>();
  int krupp = 0;
  KruppSaw::OnKrupp.Add([&] { ++krupp; });
  Frames(1);
  a->originalCarHP = c->originalCarHP = 1000;
  a->SetCarHp(1000);
  c->SetCarHp(1000);
  Mark();
  // Both cars inside for 2 s: one hit of 10 every 0.5 s between them.
  while (engine().time() - t0_ < 2 - 1e-6) {
    trigger->OnTriggerStay(ColliderOf(a));
    trigger->OnTriggerStay(ColliderOf(c));
    Frames(1);
  }
  EXPECT_EQ(hits, 4);
  EXPECT_FLOAT_EQ(total, 40 * 1.5f) << "a hit with no attacker costs 1.5 times its damage";
  // The wheel: one hit of 5 every 0.5 s for both cars; neither is the player's.
  hits = 0;
  total = 0;
  Mark();
  dm::Collision touchA, touchB;
  touchA.collider = ColliderOf(a);
  touchB.collider = ColliderOf(c);
  while (engine().time() - t0_ < 2 - 1e-6) {
    saw->OnCollisionStay(touchA);
    saw->OnCollisionStay(touchB);
    Frames(1);
  }
  EXPECT_EQ(hits, 4);
  EXPECT_FLOAT_EQ(total, 20 * 1.5f);
  EXPECT_EQ(krupp, 0);
  // A wrecked car takes nothing and starts no cooldown.
  a->WreckCar();
  hits = 0;
  trigger->timer = 0;
  trigger->OnTriggerStay(ColliderOf(a));
  EXPECT_EQ(hits, 0);
  EXPECT_LE(trigger->timer, 0);
}

TEST_F(ArenaMachinesTest, LavaWaterTakesFivePointsASecondOfContact) {
  CarHealth* a = Car("A");
  dm::GameObject* vol = dm::CreateObject("Lava");
  vol->AddComponent<dm::BoxCollider>()->SetTrigger(true);
  auto* lava = vol->AddComponent<WaterIsLava>();
  Frames(1);
  float total = 0;
  CarHealth::OnDamageTaken.Add(
      [&](float d, dm::VehicleController*, dm::VehicleController*) { total += d; });
  const float step = dm::Time::fixedDeltaTime();
  // Every step's damage counted (the health's half-second immunity set aside), 1.5 times each.
  for (int i = 0; i < static_cast<int>(std::lround(2 / step)); ++i) {
    a->isImmuneDamage = false;
    lava->OnTriggerStay(ColliderOf(a));
  }
  EXPECT_NEAR(total, 10 * 1.5f, 1e-3);
}

}  // namespace
}  // namespace dmtest
