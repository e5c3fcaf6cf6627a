// The match camera switch: the fly-over, the game-over view at a race's results spot, back to
// the kit's own camera.
#include "gameplay/world/CameraGameOver.h"
#include "gameplay/world/CameraManager.h"
#include "tests/gameplay/race_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

using CameraManagerTest = RaceTest;

TEST_F(CameraManagerTest, GameOverViewInARaceHangsAtTheResultsSpot) {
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

}  // namespace
}  // namespace dmtest
