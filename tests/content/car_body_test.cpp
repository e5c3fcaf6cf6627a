// The car templates' bodies at work: two cars of one model keep their lamps apart, the paint
// layer takes a scratch where the body is hit and loses it with the repair, and the first-person
// view follows the driver thrown out of a wrecked car.
#include "content/car_builder.h"
#include "content/physics_content.h"
#include "gameplay/car/CarLightEmission.h"
#include "gameplay/car/CarManeken.h"
#include "gameplay/car/FixCarLightsMaterial.h"
#include "gameplay/car/PaintScratches.h"
#include "platform/paint.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "tests/support/engine_fixture.h"

namespace {

using dm::Vec3;

class CarBodyTest : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dm::VehicleSettings::Reset();
    content::RegisterPhysicsContent(engine());
    // Something to stand on.
    dm::GameObject* ground = dm::CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<dm::BoxCollider>()->SetSize({400, 1, 400});
  }
  dm::GameObject* Car(Vec3 at) {
    return engine().Instantiate(*engine().LoadTemplate("ReadyCars/Bolt"), at,
                                dm::Quat::Identity());
  }
};

TEST_F(CarBodyTest, BreakingOneCarsHeadlightsLeavesTheOtherCarOfTheModelLit) {
  dm::GameObject* a = Car({0, 0.1f, 0});
  dm::GameObject* b = Car({10, 0.1f, 0});
  Frames(2);
  dm::Material* copyA = a->GetComponent<FixCarLightsMaterial>()->carCopy.get();
  dm::Material* copyB = b->GetComponent<FixCarLightsMaterial>()->carCopy.get();
  ASSERT_TRUE(copyA && copyB);
  std::vector<dm::VehicleLight*> lights = a->GetComponentsInChildren<dm::VehicleLight>();
  ASSERT_FALSE(lights.empty());
  for (dm::VehicleLight* l : lights) {
    ASSERT_EQ(l->emission.size(), 1u);
    auto* rec = static_cast<CarLightEmission*>(l->emission[0].get());
    EXPECT_TRUE(rec->initialized);
    EXPECT_EQ(rec->_material.get(), copyA);
  }
  // The kit's light damage near the left headlight.
  auto* damage = a->GetComponent<dm::VehicleDamage>();
  dm::Transform* head = a->transform().Find("HeadLight_L");
  damage->ApplyDamage(head->position(), 8);
  EXPECT_EQ(copyA->GetInt("_HeadLightBreak"), 1);
  EXPECT_EQ(copyA->GetInt("_BackLightBreak"), 0);
  EXPECT_EQ(copyB->GetInt("_HeadLightBreak"), 0);
}

TEST_F(CarBodyTest, AHitOnTheBodyScratchesThePaintLayerAndTheRepairClearsIt) {
  dm::GameObject* car = Car({0, 0.1f, 0});
  Frames(2);
  auto* paint = car->GetComponentInChildren<PaintScratches>(true);
  ASSERT_TRUE(paint);
  EXPECT_FALSE(paint->gameObject()->activeSelf());
  paint->Init();
  EXPECT_GE(paint->_meshFilters.size(), 1u);
  dm::Physics::SyncTransforms();
  // A contact on the right side of the body, halfway up and a little forward.
  dm::Collision c;
  Vec3 side = car->transform().TransformPoint({0.9f, 0.575f, 0.3f});
  c.contacts.push_back({side, {-1, 0, 0}});
  c.impulse = {-50000, 0, 0};
  paint->ScratchCollisionDetect(c, car->GetComponent<dm::VehicleDamage>()->damageRadius);
  EXPECT_EQ(paint->scratches(), 1);
  ASSERT_EQ(paint->_paintableAlbedo->stamps().size(), 1u);
  EXPECT_EQ(paint->_paintableAlbedo->stamps()[0].side, 0);
  paint->RepairScratches();
  EXPECT_TRUE(paint->_paintableAlbedo->stamps().empty());
}

TEST_F(CarBodyTest, TheFirstPersonViewFollowsTheEjectedDriversHead) {
  dm::GameObject* car = Car({0, 0.1f, 0});
  auto* vc = car->GetComponent<dm::VehicleController>();
  auto* cam = dm::CreateObject("Camera")->AddComponent<dm::VehicleCamera>();
  dm::VehicleSceneManager::Get().activePlayerVehicle = vc;
  dm::VehicleSceneManager::Get().activePlayerCamera = cam;
  cam->SetTarget(vc);
  ASSERT_TRUE(cam->hoodCamera);
  cam->SetMode(dm::VehicleCamera::CameraMode::FPS);
  Frames(3);
  auto* holder = car->GetComponent<CarManeken>();
  EXPECT_FALSE(holder->helm->activeSelf());
  EXPECT_LT(Vec3::Distance(cam->transform()->position(), cam->hoodCamera->transform().position()),
            1e-4f);
  holder->EjectDriver();
  EXPECT_EQ(holder->hoodTransform.get(), cam->hoodCamera.get());
  EXPECT_FALSE(holder->body->activeSelf());
  engine().RunFor(1);
  // The figure flew off; the view is where its head was a frame ago.
  Vec3 headAt = holder->head->transform().position();
  EXPECT_GT(Vec3::Distance(headAt, car->transform().TransformPoint({-0.4f, 1.25f, 0})), 0.5f);
  EXPECT_LT(Vec3::Distance(cam->transform()->position(), headAt), 0.5f);
  // The ragdoll holds together: the head stays on the shoulders.
  dm::Transform* spine = holder->DriverManeken->transform().Find("Pelvis/Spine");
  ASSERT_TRUE(spine);
  EXPECT_LT(Vec3::Distance(headAt, spine->position()), 0.9f);
  EXPECT_EQ(holder->DriverManeken->transform().parent(), nullptr);
}

}  // namespace
