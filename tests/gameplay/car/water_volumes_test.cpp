// The map's water and the volume under it, on real cars on a strip of land: deep water that puts
// the player's car back on land a second later (and waits out a reset that is cooling down),
// slow water's drag, the water surface's effects, and fallen cars put back.
#include <cmath>

#include "gameplay/car/CarDeadVFX.h"
#include "gameplay/car/CarHealth.h"
#include "gameplay/car/DisableCarVFXinWater.h"
#include "gameplay/car/OverideCarDragInWater.h"
#include "gameplay/car/UnderGroundReset.h"
#include "gameplay/car/WaterTrigger.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "platform/physics.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class WaterTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    SessionData* s = SessionData::Instance();
    s->MultiplayerMode = false;
    s->singleMode = SessionData::SingleMode::Freeride;
    // Health lives in a match only: a bootstrap that resolves no mode stands for it.
    dm::GameObject* boot = dm::CreateObject("GameModManager");
    boot->SetActive(false);
    GameModManager::Instance = boot->AddComponent<GameModManager>();
    // Land from z -100 to 100, deep water beyond it from z 110 to 150, nothing under either.
    Solid("Land", {0, -0.5f, 0}, {40, 1, 200});
    Solid("WaterBed", {0, -8.5f, 130}, {40, 1, 40});
    water = Volume("Water", {0, -4, 130}, {40, 8, 40});
    drowning = water->AddComponent<WaterTrigger>();
    dm::VehicleSceneManager::Get();
    dm::GameObject* rig = dm::CreateObject("CameraRig");
    camera = rig->AddComponent<dm::VehicleCamera>();
    dm::GameObject* hud = dm::CreateObject("HUD");
    gui = hud->AddComponent<InGameGUI>();
    gui->popupHUD = dm::CreateObject("PopupHUD", &hud->transform());
    spawn = dm::CreateObject("SpawnPoint");
    spawn->transform().SetPosition({0, 0.3f, -80});
    ASSERT_TRUE(CarSpawner::SpawnPlayerOffline(&spawn->transform()));
    Frames(2);
    gui->ShowHUD(true);
  }
  void Solid(const char* name, Vec3 at, Vec3 size) {
    dm::GameObject* g = dm::CreateObject(name);
    g->transform().SetPosition(at);
    g->AddComponent<dm::BoxCollider>()->SetSize(size);
  }
  dm::GameObject* Volume(const char* name, Vec3 at, Vec3 size) {
    dm::GameObject* g = dm::CreateObject(name);
    g->transform().SetPosition(at);
    auto* box = g->AddComponent<dm::BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(true);
    return g;
  }
  static void Put(dm::VehicleController* car, Vec3 at) {
    dm::Rigidbody* rb = car->rigid();
    rb->SetPosition(at);
    rb->SetRotation(dm::Quat::Identity());
    rb->SetVelocity(Vec3::Zero());
    rb->SetAngularVelocity(Vec3::Zero());
  }
  // Drives the player's car up the land to z 60 in short hops, so it knows where land was.
  void DriveUpTheLand() {
    for (float z = -80; z <= 60; z += 4) {
      Put(player(), {0, 0.05f, z});
      Frames(8);
    }
  }
  void Seconds(double t) {
    double end = engine().time() + t;
    while (engine().time() < end - 1e-6) Frames(1);
  }
  bool InWater(dm::VehicleController* car) const {
    Vec3 p = car->transform()->position();
    return p.z > 105 && p.y < 0.5f;
  }
  bool OnLand(dm::VehicleController* car) const {
    Vec3 p = car->transform()->position();
    return p.z < 100 && p.y > -0.5f;
  }
  bool HudShown() const { return gui->popupHUD->activeSelf(); }

  dm::GameObject* water = nullptr;
  WaterTrigger* drowning = nullptr;
  dm::VehicleCamera* camera = nullptr;
  InGameGUI* gui = nullptr;
  dm::GameObject* spawn = nullptr;
};

TEST_F(WaterTest, ThePlayersCarGoesUnderAndIsBackOnLandASecondLaterWithItsComboLost) {
  DriveUpTheLand();
  ScoreCounter* score = player()->GetComponent<ScoreCounter>();
  ASSERT_TRUE(score);
  score->reseted = false;
  score->currActionScore = 5;
  ASSERT_EQ(camera->playerCar.get(), player());
  Put(player(), {0, -3, 130});
  Frames(2);
  EXPECT_TRUE(drowning->isDrowning);
  EXPECT_FLOAT_EQ(player()->rigid()->drag(), 9);
  EXPECT_FALSE(player()->isDynamicDrag);
  EXPECT_FALSE(camera->playerCar);
  EXPECT_FALSE(HudShown());
  Seconds(0.85);
  EXPECT_TRUE(InWater(player()));
  Seconds(0.2);
  EXPECT_TRUE(OnLand(player())) << player()->transform()->position().z;
  // Back where it drove a little before, not at its start.
  EXPECT_GT(player()->transform()->position().z, 20);
  EXPECT_FALSE(drowning->isDrowning);
  EXPECT_TRUE(player()->isDynamicDrag);
  EXPECT_EQ(camera->playerCar.get(), player());
  EXPECT_TRUE(HudShown());
  EXPECT_TRUE(gui->isSplashOn);
  EXPECT_TRUE(score->reseted);
  EXPECT_EQ(score->currActionScore, 0);
}

TEST_F(WaterTest, ABotInTheSameWaterIsLeftToIt) {
  dm::GameObject* at = dm::CreateObject("BotSpot");
  at->transform().SetPosition({10, 0.3f, 0});
  dm::VehicleAiController* bot = CarSpawner::SpawnBot(&at->transform());
  ASSERT_TRUE(bot);
  Frames(2);
  float drag = bot->car()->rigid()->drag();
  Put(bot->car(), {10, -3, 130});
  Frames(3);
  EXPECT_FALSE(drowning->isDrowning);
  EXPECT_TRUE(HudShown());
  EXPECT_EQ(camera->playerCar.get(), player());
  EXPECT_NEAR(bot->car()->rigid()->drag(), drag, 1.0f);
  Seconds(1.5);
  EXPECT_TRUE(InWater(bot->car()));
}

TEST_F(WaterTest, AResetStillCoolingDownIsWaitedForSoTheCarIsNeverLeftInTheWater) {
  DriveUpTheLand();
  // A manual reset just now: the next one is refused for five seconds.
  VehicleControllerMembers::Of(player())->StartManualResetCooldown();
  ASSERT_TRUE(player()->manualResetOnCooldown);
  const double resetAt = engine().time();
  Put(player(), {0, -3, 130});
  Frames(2);
  ASSERT_TRUE(drowning->isDrowning);
  Seconds(1.2);
  ASSERT_LT(engine().time() - resetAt, player()->manualResetCooldown - 0.2);
  // The reset would be refused now: the car waits under water, the view and the HUD with it.
  EXPECT_TRUE(InWater(player()));
  EXPECT_TRUE(drowning->isDrowning);
  EXPECT_FALSE(HudShown());
  while (player()->manualResetOnCooldown) Frames(1);
  Frames(3);
  EXPECT_TRUE(OnLand(player())) << player()->transform()->position().z;
  EXPECT_FALSE(drowning->isDrowning);
  EXPECT_TRUE(HudShown());
  EXPECT_EQ(camera->playerCar.get(), player());
}

TEST_F(WaterTest, ACarTakenOutOfTheWaterWhileTheResetCoolsDownIsNotPutBackAgain) {
  DriveUpTheLand();
  VehicleControllerMembers::Of(player())->StartManualResetCooldown();
  Put(player(), {0, -3, 130});
  Frames(2);
  ASSERT_TRUE(drowning->isDrowning);
  Seconds(1.2);
  ASSERT_TRUE(player()->manualResetOnCooldown);
  // Something else takes the car out of the water and onto the land.
  Put(player(), {0, 0.05f, -40});
  while (player()->manualResetOnCooldown) Frames(1);
  Frames(3);
  EXPECT_FALSE(drowning->isDrowning);
  EXPECT_LT(std::fabs(player()->transform()->position().z + 40), 1.0f);
  EXPECT_FALSE(player()->manualResetOnCooldown);
  EXPECT_TRUE(HudShown());
  EXPECT_EQ(camera->playerCar.get(), player());
}

TEST_F(WaterTest, ACarWreckedUnderWaterIsNotRespawnedByItAndTheWaterWaitsForTheNext) {
  DriveUpTheLand();
  Put(player(), {0, -3, 130});
  Frames(2);
  CarHealth* h = player()->GetComponent<CarHealth>();
  h->isImmuneDamage = false;
  h->SetCarHp(0.01f);
  h->DamageCar(1, nullptr);
  ASSERT_TRUE(h->isWrecked);
  Seconds(1.5);
  EXPECT_FALSE(drowning->isDrowning);
  EXPECT_TRUE(InWater(player()));
  // The next car of the player drowns again.
  CarSpawner::RespawnPlayerOffline();
  Frames(2);
  DriveUpTheLand();
  Put(player(), {0, -3, 130});
  Frames(2);
  EXPECT_TRUE(drowning->isDrowning);
  Seconds(1.2);
  EXPECT_TRUE(OnLand(player()));
}

TEST_F(WaterTest, SlowWaterHoldsEveryBodyBackUntilItsLastColliderHasLeft) {
  dm::GameObject* pond = Volume("Pond", {0, 1, 20}, {20, 2, 10});
  pond->AddComponent<OverideCarDragInWater>();
  // A plain body with two colliders, one behind the other.
  dm::GameObject* crate = dm::CreateObject("Crate");
  crate->transform().SetPosition({-5, 1, 20});
  auto* rb = crate->AddComponent<dm::Rigidbody>();
  rb->SetUseGravity(false);
  for (float z : {0.0f, 3.0f}) {
    dm::GameObject* part = dm::CreateObject("Part", &crate->transform());
    part->transform().SetLocalPosition({0, 0, z});
    part->AddComponent<dm::BoxCollider>()->SetSize({1, 1, 1});
  }
  Put(player(), {5, 0.3f, 20});
  Frames(2);
  EXPECT_FLOAT_EQ(player()->rigid()->drag(), 5);
  EXPECT_FALSE(player()->isDynamicDrag);
  EXPECT_FLOAT_EQ(rb->drag(), 5);
  // The crate's front collider leaves; its back one is still in.
  rb->SetPosition({-5, 1, 22.5f});
  Frames(2);
  EXPECT_FLOAT_EQ(rb->drag(), 5);
  rb->SetPosition({-5, 1, 40});
  Frames(2);
  EXPECT_FLOAT_EQ(rb->drag(), 0.05f);
  // The car on land again: dynamic drag back, its drag from then on within its bounds.
  Put(player(), {5, 0.3f, -20});
  Frames(1);
  EXPECT_TRUE(player()->isDynamicDrag);
  Frames(10);
  EXPECT_GE(player()->rigid()->drag(), 0.05f - 1e-5f);
  EXPECT_LE(player()->rigid()->drag(), 1 + 1e-5f);
}

TEST_F(WaterTest, TheWaterSurfaceStopsSmokeAndSkidsAndTheSmokeComesBackOnlyWithTheNextHit) {
  dm::GameObject* surface = Volume("Surface", {0, 1, 20}, {20, 2, 10});
  surface->AddComponent<DisableCarVFXinWater>();
  CarDeadVFX* vfx = player()->GetComponentInChildren<CarDeadVFX>(true);
  ASSERT_TRUE(vfx);
  ASSERT_TRUE(vfx->SmokeFX);
  GameData::SetGraphicQuality(1);
  vfx->Smoke(true);
  ASSERT_TRUE(vfx->SmokeFX->activeSelf());
  ASSERT_FALSE(player()->allWheelColliders.empty());
  Put(player(), {0, 0.3f, 20});
  Frames(2);
  EXPECT_TRUE(vfx->carInWater);
  EXPECT_FALSE(vfx->SmokeFX->activeSelf());
  for (auto& w : player()->allWheelColliders) {
    EXPECT_TRUE(w->carInWater);
    EXPECT_FALSE(w->drawSkid);
  }
  vfx->Smoke(true);
  EXPECT_FALSE(vfx->SmokeFX->activeSelf());
  Put(player(), {0, 0.3f, -20});
  Frames(2);
  EXPECT_FALSE(vfx->carInWater);
  EXPECT_FALSE(vfx->SmokeFX->activeSelf());
  for (auto& w : player()->allWheelColliders) {
    EXPECT_FALSE(w->carInWater);
    EXPECT_TRUE(w->drawSkid);
  }
  vfx->Smoke(true);
  EXPECT_TRUE(vfx->SmokeFX->activeSelf());
}

TEST_F(WaterTest, ACarFallenThroughTheMapIsPutBackAndABotsRefusedResetIsRetried) {
  dm::GameObject* under = Volume("UnderGround", {0, -40, 0}, {1000, 10, 1000});
  under->AddComponent<UnderGroundReset>();
  Put(player(), {0, -30, 0});
  Seconds(1.5);
  EXPECT_LT(Vec3::Distance(player()->transform()->position(), spawn->transform().position()), 2.5f)
      << player()->transform()->position().y;

  dm::GameObject* at = dm::CreateObject("BotSpot");
  at->transform().SetPosition({10, 0.3f, 0});
  dm::VehicleAiController* bot = CarSpawner::SpawnBot(&at->transform());
  ASSERT_TRUE(bot);
  dm::VehicleController* car = bot->car();
  auto* record = car->gameObject()->AddComponent<CarInfo>();
  record->respawnTransform = dm::CreateObject("Respawn");
  record->respawnTransform->transform().SetPosition({-10, 0.5f, 50});
  Frames(2);
  // Reset a moment ago: the volume's reset is refused at first.
  VehicleControllerMembers::Of(car)->CheckReset(record);
  ASSERT_TRUE(car->manualResetOnCooldown);
  Put(car, {10, -30, 0});
  bool passedUnder = false;
  for (int i = 0; i < 400 && car->manualResetOnCooldown; ++i) {
    Frames(1);
    passedUnder = passedUnder || car->transform()->position().y < -46;
  }
  EXPECT_TRUE(passedUnder);
  Frames(3);
  Vec3 p = car->transform()->position();
  EXPECT_LT(Vec3::Distance({p.x, 0, p.z}, {-10, 0, 50}), 1.5f) << p.x << " " << p.y << " " << p.z;
  EXPECT_GT(p.y, 0);
}

}  // namespace
}  // namespace dmtest
