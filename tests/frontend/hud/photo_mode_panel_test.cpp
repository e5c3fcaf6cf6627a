// Photo mode over the pause: its sliders move the camera, the shake is off meanwhile, and closing
// gives it back; its picture: the logo's stamp, the capture from the pause, the share to the
// pictures folder, and a wreck during the capture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "frontend/hud/PhotoModePanel.h"
#include "gameplay/world/CameraShake.h"
#include "platform/render.h"
#include "platform/share.h"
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

TEST(PhotoStamp, ReplacesOverHalfAlphaAndBlendsTheRestByteExact) {
  // A grey picture; the logo's bottom row carries alphas 0, 64, 127 and 153 (over half), its
  // second row 255; the rest of the picture lies beyond the 4 x 2 logo.
  Image pic(4, 4, Color::Bytes(100, 100, 100, 255));
  Image logo(4, 2);
  const int alphas[4] = {0, 64, 127, 153};
  for (int x = 0; x < 4; ++x) {
    logo.SetPixel(x, 0, Color::Bytes(200, 0, 40, alphas[x]));
    logo.SetPixel(x, 1, Color::Bytes(10, 20, 30, 255));
  }
  PhotoModePanel::StampLogo(pic, logo);
  struct Want {
    int x, y, r, g, b, a;
  } want[] = {
      {0, 0, 100, 100, 100, 255},  // alpha 0: untouched
      {1, 0, 125, 75, 85, 207},    // a quarter of the logo's colour, all four channels
      {2, 0, 150, 50, 70, 191},    // just under half: still a blend
      {3, 0, 200, 0, 40, 153},     // over half: the logo's pixel as it is
      {0, 1, 10, 20, 30, 255},    {3, 1, 10, 20, 30, 255},
      {0, 2, 100, 100, 100, 255},  // above the logo
  };
  for (const Want& w : want) {
    const uint8_t* p = pic.At(w.x, w.y);
    EXPECT_EQ(p[0], w.r) << w.x << "," << w.y;
    EXPECT_EQ(p[1], w.g) << w.x << "," << w.y;
    EXPECT_EQ(p[2], w.b) << w.x << "," << w.y;
    EXPECT_EQ(p[3], w.a) << w.x << "," << w.y;
  }
  // A logo larger than the picture stamps what fits.
  Image small(2, 1, Color::Bytes(0, 0, 0, 255));
  PhotoModePanel::StampLogo(small, logo);
  const uint8_t* p = small.At(1, 0);
  EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{50, 0, 10, 207}));
}

class PhotoMode : public dmtest::HudScreen {
 protected:
  void SetUp() override {
    HudScreen::SetUp();
    pictures_ = dmtest::TempDir("pictures");
    dm::Settings::Set("share.folder", pictures_);
    dm::Settings::Set("link.rate", "https://example.org/dentmoor");
    dm::Share::Reset();
    session().MultiplayerMode = false;
    session().singleMode = SessionData::SingleMode::Race;
    Load();
    gui().StartGame();
    gui().PauseOpen();
    ASSERT_TRUE(drv::Tap("MatchUI/Pause/BtnPhoto"));
    ASSERT_TRUE(Shown("MatchUI/PhotoMode/Panel"));
  }
  void TearDown() override {
    std::filesystem::remove_all(pictures_);
    HudScreen::TearDown();
  }
  PhotoModePanel& pm() { return *PhotoModePanel::Instance; }
  std::string pictures_;
};

TEST_F(PhotoMode, TheShotIsAnOpaque1280x720PictureWithTheLogoSharedAsImagePng) {
  const auto& logo = *pm().logoImage;
  ASSERT_LE(logo.width, 1280);
  ASSERT_LE(logo.height, 720);
  dm::Sound::ClearHistory();
  ASSERT_TRUE(drv::Tap("MatchUI/PhotoMode/Panel/BtnShoot"));
  ASSERT_EQ(Played("UI_photo"), 1);
  EXPECT_NEAR(dm::Sound::History().back().volume, 0.04f * dm::Sound::FxVolume(), 1e-6f);
  EXPECT_TRUE(dm::Share::History().empty()) << "the picture waits a frame";
  Frames(1);
  ASSERT_EQ(dm::Share::History().size(), 1u);
  const auto& shared = dm::Share::History()[0];
  EXPECT_EQ(shared.fileName, "Image.png");
  EXPECT_EQ(shared.subject, "Dentmoor");
  EXPECT_EQ(shared.text, "https://example.org/dentmoor");
  EXPECT_EQ(shared.path, pictures_ + "/Image.png");
  EXPECT_TRUE(Shown("MatchUI/PhotoMode/Panel")) << "the panel is back after the shot";

  std::string why;
  auto pic = dm::Png::Read(shared.path, &why);
  ASSERT_TRUE(pic) << why;
  EXPECT_EQ(pic->width, 1280);
  EXPECT_EQ(pic->height, 720);
  for (int y = 0; y < 720; y += 37)
    for (int x = 0; x < 1280; x += 53)
      ASSERT_EQ(pic->At(x, y)[3], 255) << "opaque at " << x << "," << y;
  // The logo's opaque pixels (its orange rule along the bottom) are in the bottom-left corner.
  int stamped = 0, opaque = 0;
  for (int y = 0; y < logo.height; ++y)
    for (int x = 0; x < logo.width; ++x) {
      const uint8_t* l = logo.At(x, y);
      if (l[3] <= 127) continue;
      ++opaque;
      const uint8_t* p = pic->At(x, y);
      stamped += p[0] == l[0] && p[1] == l[1] && p[2] == l[2];
    }
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(stamped, opaque);

  // A second shot keeps the first.
  ASSERT_TRUE(drv::Tap("MatchUI/PhotoMode/Panel/BtnShoot"));
  Frames(1);
  ASSERT_EQ(dm::Share::History().size(), 2u);
  EXPECT_EQ(dm::Share::History()[1].path, pictures_ + "/Image (2).png");
  EXPECT_TRUE(std::filesystem::exists(pictures_ + "/Image.png"));
}

TEST_F(PhotoMode, AWreckDuringTheCaptureLeavesPhotoModeClosed) {
  ASSERT_TRUE(drv::Tap("MatchUI/PhotoMode/Panel/BtnShoot"));
  pm().HidePanelAfterDeath();
  Frames(1);
  EXPECT_EQ(dm::Share::History().size(), 1u);
  EXPECT_FALSE(Shown("MatchUI/PhotoMode/Panel"));
  EXPECT_FALSE(Shown("MatchUI/Pause"));
}

TEST_F(PhotoMode, ANameThatIsNoFileNameIsRefused) {
  dmtest::LogCapture log;
  EXPECT_FALSE(dm::Share::ShareFile("../escape.png", "x", "Dentmoor", ""));
  EXPECT_FALSE(dm::Share::ShareFile("", "x", "Dentmoor", ""));
  EXPECT_EQ(log.CountAlerts(), 2u);
  EXPECT_FALSE(std::filesystem::exists(pictures_ + "/../escape.png"));
}

}  // namespace
