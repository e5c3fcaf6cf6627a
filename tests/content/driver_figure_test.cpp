// The standing driver: the gameplay settings' figure template, put on an anchor in the garage
// and beside the player's car after a won match, where it stands on its feet and stays.
#include "content/driver_figure.h"

#include <algorithm>
#include <limits>

#include "content/content.h"
#include "gameplay/car/DriverCharacter.h"
#include "gameplay/modes/CarSpawner.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "state/GameData.h"
#include "tests/state/state_fixture.h"

namespace {

using dm::Vec3;

class StandingDriverTest : public dmtest::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    dm::Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
    RegisterContent(engine());
    GameData::Init();
    dm::GameObject* ground = dm::CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<dm::BoxCollider>()->SetSize({200, 1, 200});
  }
  // Lowest and highest drawn point of the figure, in world y.
  static std::pair<float, float> Height(dm::GameObject* figure) {
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (dm::MeshFilter* f : figure->GetComponentsInChildren<dm::MeshFilter>(true))
      for (Vec3 v : f->sharedMesh->vertices) {
        float y = f->transform()->TransformPoint(v).y;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
    return {lo, hi};
  }
};

TEST_F(StandingDriverTest, TheSettingsFigureStandsOnItsAnchorAndStaysThere) {
  dm::GameObject* anchor = dm::CreateObject("ManTransform");
  anchor->transform().SetPosition({4, 0, -3});
  anchor->transform().SetEulerAngles({0, -110, 0});
  dm::GameObject* man = DriverSpawner::SpawnDriver(&anchor->transform());
  ASSERT_TRUE(man) << "'" << GameData::GameSettings().manekenPrefab << "' is authored";
  EXPECT_EQ(man->transform().parent(), &anchor->transform());
  // Nothing that drives or falls: no seated driver's animation (which sends a figure without a
  // car below the world), no ragdoll, nothing for a car to hit.
  EXPECT_FALSE(man->GetComponentInChildren<DriverCharacter>(true));
  EXPECT_FALSE(man->GetComponentInChildren<dm::Rigidbody>(true));
  EXPECT_FALSE(man->GetComponentInChildren<dm::Collider>(true));
  Frames(100);
  auto [feet, top] = Height(man);
  EXPECT_NEAR(feet, 0, 0.01f) << "on its feet";
  EXPECT_GT(top, 1.6f);
  EXPECT_LT(top, 2.0f);
  EXPECT_LT(Vec3::Distance(man->transform().position(), {4, 0, -3}), 1e-4f);
}

TEST_F(StandingDriverTest, AfterAWinTheFigureStandsOnTheGroundBesideThePlayersCar) {
  dm::TemplateRef t = engine().LoadTemplate("ReadyCars/Bolt");
  ASSERT_TRUE(t);
  dm::VehicleController* car = dm::VehicleSceneManager::SpawnVehicle(
      *t, {0, 0.6f, 0}, dm::Quat::Euler(0, 30, 0), true, true, true);
  ASSERT_TRUE(car);
  Frames(100);  // settled on its wheels
  DriverSpawner::SpawnDriverGameOver();
  dm::Transform* anchor = car->transform()->Find("DriverAnchor");
  EXPECT_FALSE(anchor) << "the anchor leaves the car";
  dm::GameObject* stand = dm::GameObject::Find("DriverAnchor");
  ASSERT_TRUE(stand);
  ASSERT_EQ(stand->transform().childCount(), 1);
  dm::GameObject* man = stand->transform().GetChild(0)->gameObject();
  Frames(10);
  Vec3 left = car->transform()->position() - car->transform()->right() * 2.0f;
  Vec3 at = man->transform().position();
  EXPECT_NEAR(at.x, left.x, 0.05f);
  EXPECT_NEAR(at.z, left.z, 0.05f);
  EXPECT_NEAR(Height(man).first, 0, 0.02f) << "on the ground";
  EXPECT_NEAR(man->transform().eulerAngles().y, car->transform()->eulerAngles().y, 0.5f);
}

}  // namespace
