// Photo mode over the pause: its sliders move the camera, the shake is off meanwhile, and closing
// gives it back.
#include "frontend/hud/PhotoModePanel.h"
#include "gameplay/world/CameraShake.h"
#include "tests/frontend/hud/hud_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

using PhotoModePanelTest = dmtest::HudScreen;

TEST_F(PhotoModePanelTest, PhotoModeGivesTheCameraBackAsItFoundIt) {
  Race();
  Load();
  gui().StartGame();
  gui().PauseOpen();
  Camera* cam = Camera::main();
  ASSERT_TRUE(cam);
  cam->fieldOfView = 55;
  auto* shake = cam->gameObject()->AddComponent<CameraShake>();
  auto& pm = *PhotoModePanel::Instance;
  pm.FovSlider->SetValueByPlayer(0.9f);  // hidden: moves nothing
  EXPECT_EQ(cam->fieldOfView, 55);
  ASSERT_TRUE(drv::Tap("MatchUI/Pause/BtnPhoto"));
  EXPECT_FALSE(Shown("MatchUI/Pause"));
  EXPECT_TRUE(Shown("MatchUI/DragLock"));
  EXPECT_FALSE(shake->enabled()) << "a hit must not move the framed picture";
  EXPECT_NEAR(pm.FovSlider->value(), 0.5f, 1e-5);  // (55 - 10) / 90
  pm.FovSlider->SetValueByPlayer(1);
  pm.TiltSlider->SetValueByPlayer(0.75f);
  pm.DistanceSlider->SetValueByPlayer(1);
  EXPECT_EQ(cam->fieldOfView, 100);
  EXPECT_NEAR(cam->transform()->localEulerAngles().z, 90, 0.01);
  EXPECT_EQ(cam->transform()->localPosition(), (Vec3{0, 0, 5}));
  EXPECT_EQ(TextAt("MatchUI/PhotoMode/Panel/Distance/Value"), "50");
  ASSERT_TRUE(drv::Tap("MatchUI/PhotoMode/Panel/BtnClose"));
  EXPECT_EQ(cam->fieldOfView, 55);
  EXPECT_NEAR(cam->transform()->localEulerAngles().z, 0, 0.01);
  EXPECT_EQ(cam->transform()->localPosition(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(Shown("MatchUI/Pause"));
  EXPECT_FALSE(Shown("MatchUI/DragLock"));
  EXPECT_TRUE(shake->enabled());
  // A wreck in photo mode leaves both the panel and the pause hidden.
  pm.OpenPhotoMode();
  pm.HidePanelAfterDeath();
  EXPECT_FALSE(Shown("MatchUI/PhotoMode/Panel"));
  EXPECT_FALSE(Shown("MatchUI/Pause"));
}

}  // namespace
