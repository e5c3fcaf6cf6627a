// The fly-over before the start: its legs, and its waypoints above the gates when the scene
// has none of its own.
#include <cmath>

#include "gameplay/world/CameraFly.h"
#include "gameplay/world/CameraManager.h"
#include "gameplay/world/CameraWaypoints.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class CameraFlyTest : public RaceTest {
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

TEST_F(CameraFlyTest, FlyOverLegsChangeEveryThreeSecondsAndWrap) {
  CameraFly* fly = MakeFly({{0, 0, 0}, {20, 0, 0}, {20, 0, 20}});
  EXPECT_FLOAT_EQ(fly->cam->duration, 20);  // 20 units at speed 1, though the leg lasts 3 s
  std::vector<std::pair<int, int>> legs{{fly->indexFrom, fly->indexTo}};
  for (int i = 0; i < 3; ++i) {
    engine().RunFor(3.0 + 1.0 / 120);
    legs.push_back({fly->indexFrom, fly->indexTo});
  }
  EXPECT_EQ(legs, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 0}, {0, 1}}));
}

TEST_F(CameraFlyTest, WithoutSceneWaypointsTheFlyOverStandsAboveTheGates) {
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

}  // namespace
}  // namespace dmtest
