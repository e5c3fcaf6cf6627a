// The match cameras: the fly-over's legs and waypoints, the game-over view, the underwater
// switch and the label fader.
#include "gameplay/world/CameraManager.h"
#include "platform/camera.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class CameraTest : public RaceTest {
 protected:
  CameraFly* MakeFly(const std::vector<Vec3>& points) {
    dm::GameObject* go = dm::CreateObject("Fly");
    dm::GameObject* cam = dm::CreateObject("Cam", &go->transform());
    auto* tween = cam->AddComponent<dm::ui::TweenTransform>();
    std::vector<dm::Ref<dm::GameObject>> wps;
    for (Vec3 p : points) {
      dm::GameObject* wp = dm::CreateObject("WP");
      wp->transform().SetPosition(p);
      wps.push_back(wp);
    }
    dm::BuildBatch batch;  // the component wakes with its fields set
    dm::GameObject* holder = dm::CreateObject("FlyHolder");
    auto* fly = holder->AddComponent<CameraFly>();
    fly->cam = tween;
    fly->wps = wps;
    return fly;
  }
};

TEST_F(CameraTest, FlyOverLegsChangeEveryThreeSecondsAndWrap) {
  CameraFly* fly = MakeFly({{0, 0, 0}, {20, 0, 0}, {20, 0, 20}});
  EXPECT_FLOAT_EQ(fly->cam->duration, 20);  // 20 units at speed 1, though the leg lasts 3 s
  std::vector<std::pair<int, int>> legs{{fly->indexFrom, fly->indexTo}};
  for (int i = 0; i < 3; ++i) {
    engine().RunFor(3.0 + 1.0 / 120);
    legs.push_back({fly->indexFrom, fly->indexTo});
  }
  EXPECT_EQ(legs, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 0}, {0, 1}}));
}

TEST_F(CameraTest, WithoutSceneWaypointsTheFlyOverStandsAboveTheGates) {
  LoadRace(0, 0);
  Frames(2);
  CameraWaypoints::Instance.reset();
  CameraFly* fly = CameraManager::Instance->cameraFly.get();
  fly->wps.resize(3);
  for (auto& w : fly->wps)
    if (!w) w = dm::CreateObject("Extra");
  fly->FindWaypoints();
  auto& cps = rm()->checkPointContainer->checkpoints;
  int n = static_cast<int>(cps.size());
  int at[3] = {0, n / 3, 2 * n / 3};
  for (int i = 0; i < 3; ++i) {
    Vec3 want = cps[at[i]]->transform().position() + Vec3(0, 20, 0);
    EXPECT_LT(Vec3::Distance(fly->wps[i]->transform().position(), want), 1e-3f) << i;
    // Pitched 30 degrees down in the gate's own frame.
    Vec3 f = fly->wps[i]->transform().forward();
    EXPECT_NEAR(std::asin(-f.y) * dm::kRad2Deg, 30, 0.1f);
  }
}

TEST_F(CameraTest, GameOverViewInARaceHangsAtTheResultsSpot) {
  LoadRace(0, 0);
  UntilGrid();
  CameraManager* cm = CameraManager::Instance.get();
  cm->FlyCameraOn();
  dm::VehicleCamera* cam = dm::VehicleSceneManager::Get().activePlayerCamera.get();
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->cameraMode, dm::VehicleCamera::CameraMode::FLY);
  EXPECT_EQ(cam->transform()->parent(), cm->cameraFly->cam->transform());
  cm->SetCamera();
  EXPECT_EQ(cam->cameraMode, dm::VehicleCamera::CameraMode::GAMEOVER);
  dm::Transform* anchor = &cm->cameraGameOver->newParent->transform();
  EXPECT_EQ(anchor->parent(), rm()->checkPointContainer->StartPoint(5));
  EXPECT_EQ(cam->transform()->parent(), anchor);
  EXPECT_LT(Vec3::Distance(cam->transform()->position(), anchor->position()), 1e-3f);
  cm->HideCamera();
  EXPECT_EQ(cam->cameraMode, dm::VehicleCamera::CameraMode::TPS);
}

TEST_F(CameraTest, UnderwaterEffectsSwitchOnceAndLabelsFadeWithDistance) {
  dm::GameObject* camGo = dm::CreateObject("Main");
  camGo->tag = "MainCamera";
  camGo->AddComponent<dm::Camera>();
  auto* fx = camGo->AddComponent<CameraPostProcessEffect>();
  fx->SetUnderWater(true);
  fx->SetUnderWater(true);
  EXPECT_TRUE(fx->blur.enabled && fx->fisheye.enabled && fx->waveAnimated.enabled);
  fx->SetUnderWater(false);
  EXPECT_FALSE(fx->blur.enabled);

  dm::GameObject* label = dm::CreateObject("Label");
  label->transform().SetPosition({0, 0, 40});
  label->AddComponent<dm::ui::Panel>();
  auto* look = label->AddComponent<LookAtPlayer>();
  Frames(2);
  EXPECT_NEAR(label->GetComponent<dm::ui::Panel>()->alpha, 0.25f, 1e-4f);
  EXPECT_EQ(look->target.get(), camGo);
}

}  // namespace
}  // namespace dmtest
