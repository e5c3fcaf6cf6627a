// The developer tools: only with "dev.tools"; the cheat and test buttons, the mesh probe and
// the screenshot keys.
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/devtools/ScreenshotFeature.h"
#include "frontend/devtools/TestRAM.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "tests/frontend/hud/hud_screen.h"

namespace drv = dm::ui::driver;

namespace {

// Fixture for a single-player match screen. PlayersNeverMeetThem calls Load directly, without the
// setting, while the other tests go through Open.
class DevTools : public dmtest::HudScreen {
 protected:
  // The setting and the session's mode go in before Load, because the match screen is built there
  // and the tools must be wanted by then.
  void Open() {
    dm::Settings::Set("dev.tools", "1");
    session().MultiplayerMode = false;
    session().singleMode = SessionData::SingleMode::Race;
    Load();
  }
  // The key is down for exactly one frame and released without running another, so two calls in a
  // row count as two separate presses. The pause checks below rely on that.
  void Press(const std::string& key) {
    dm::Input::SetKey(key, true);
    Frames(1);
    dm::Input::SetKey(key, false);
  }
};

TEST_F(DevTools, PlayersNeverMeetThem) {
  session().MultiplayerMode = false;
  Load();
  EXPECT_EQ(drv::Find("MatchUI/DevTools"), nullptr);
  EXPECT_EQ(engine().FindObjectOfType<ScreenshotFeature>(), nullptr);
}

TEST_F(DevTools, CheatAndTestButtonsChangeTheRecord) {
  Open();
  // The values are read before the taps and compared as differences, so the test does not depend
  // on what a fresh record holds.
  int coins = CurrencyManager::Instance()->coins, exp = GameData::TotalExp();
  ASSERT_TRUE(drv::Tap("MatchUI/DevTools/BtnCheatCoins"));
  ASSERT_TRUE(drv::Tap("MatchUI/DevTools/BtnCheatExp"));
  EXPECT_EQ(CurrencyManager::Instance()->coins, coins + 20);
  EXPECT_EQ(GameData::TotalExp(), exp + 20);
  ASSERT_TRUE(drv::Tap("MatchUI/DevTools/BtnTest"));
  GameData::SavedValues().GetRace(2, 1, 1).goal = 0;  // forget it in memory...
  GameData::Load();                                   // ...the stored record has it
  EXPECT_EQ(GameData::SavedValues().GetRace(2, 1, 1).goal, 2);
}

TEST_F(DevTools, TheMeshProbeReadsByMode) {
  Open();
  auto* probe = drv::Get<TestRAM>("MatchUI/DevTools/BtnTestRAM");
  ASSERT_TRUE(probe);
  dmtest::LogCapture log;
  dm::Log::SetEnabled(true);  // the game's start-up switched its log off
  probe->OnClick();           // no car: nothing
  EXPECT_TRUE(probe->meshInfos.empty());

  dm::GameObject* car = dm::CreateObject("Car");
  car->AddComponent<dm::Rigidbody>();
  auto* vc = car->AddComponent<dm::VehicleController>();
  // One triangle, held by both parts through the same pointer. This lets hasOwnMesh tell a part
  // that still shares it from one that was given a copy.
  auto shared = std::make_shared<dm::Mesh>(dm::Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}});
  dm::MeshFilter* parts[2];
  for (int i = 0; i < 2; ++i) {
    parts[i] = dm::CreateObject("Part" + std::to_string(i), &car->transform())
                   ->AddComponent<dm::MeshFilter>();
    parts[i]->sharedMesh = shared;
  }
  // The probe reaches the car through the active player vehicle, so the click made before this
  // line found nothing to record.
  dm::VehicleSceneManager::Get().activePlayerVehicle = vc;
  size_t before = log.lines().size();
  // Either mode must leave one record per mesh filter, two here, without writing to the log or
  // giving a part its own mesh.
  for (int mode : {2, 3}) {
    probe->mode = mode;
    probe->OnClick();
  }
  EXPECT_EQ(log.lines().size(), before) << "modes 2 and 3 log nothing";
  ASSERT_EQ(probe->meshInfos.size(), 2u);
  EXPECT_FALSE(parts[0]->hasOwnMesh());
  probe->mode = 1;
  probe->OnClick();
  EXPECT_FALSE(parts[0]->hasOwnMesh()) << "the shared mesh needs no copy";
  probe->mode = 5;
  probe->OnClick();
  EXPECT_EQ(probe->meshInfos[1].vertices.size(), 3u);
  // Mode 0 comes after the checks that the mesh is still shared, since those could not hold once
  // the parts own copies.
  probe->mode = 0;
  probe->OnClick();
  EXPECT_TRUE(parts[0]->hasOwnMesh() && parts[1]->hasOwnMesh()) << "mode 0 makes the copies";
  EXPECT_TRUE(log.Contains("3"));
  // A car changed under the probe: the records follow it instead of reading past their end.
  dm::Destroy(parts[1]->gameObject());
  // A frame passes so that the part is gone before the next click. The probe then has one mesh
  // filter left, and its two records must shrink to one.
  Frames(1);
  probe->mode = 4;
  probe->OnClick();
  EXPECT_EQ(probe->meshInfos.size(), 1u);
}

TEST_F(DevTools, ScreenshotKeysPauseShootAndSwitchTheCarCamera) {
  Open();
  Frames(1);
  auto tools = engine().FindObjectsOfType<ScreenshotFeature>();
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_TRUE(tools[0]->gameObject()->persistent());
  // A second copy goes away by itself.
  dm::CreateObject("Again")->AddComponent<ScreenshotFeature>();
  // The duplicate is counted only after a frame, which gives it the chance to remove itself.
  Frames(1);
  EXPECT_EQ(engine().FindObjectsOfType<ScreenshotFeature>().size(), 1u);

  // Q switches between stopped and normal time: 1 goes to 0 and back to 1. From 0.2 it also goes
  // to 0, so any running speed counts as not paused.
  engine().SetTimeScale(1);
  Press("q");
  EXPECT_EQ(engine().timeScale(), 0);
  Press("q");
  EXPECT_EQ(engine().timeScale(), 1);
  engine().SetTimeScale(0.2f);
  Press("q");
  EXPECT_EQ(engine().timeScale(), 0) << "slow motion stops";
  // The last press left time stopped, so it is set running again for the rest of the test.
  engine().SetTimeScale(1);

  // Two shots in one frame share a name; the later is the file.
  std::string a = ScreenshotFeature::TakeScreenshot(), b = ScreenshotFeature::TakeScreenshot();
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  std::filesystem::path p(a);
  EXPECT_EQ(p.parent_path().filename(), "Screenshots");
  // The Screenshots folder stands beside the persistent data folder, not inside it. Both paths are
  // made canonical first, so a link or a relative part cannot make equal folders differ.
  EXPECT_EQ(std::filesystem::weakly_canonical(p.parent_path().parent_path()),
            std::filesystem::weakly_canonical(
                std::filesystem::path(dm::Application::persistentDataPath()).parent_path()));
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix.
  EXPECT_EQ(p.filename().string().rfind("screen_", 0), 0u);
  auto img = dm::Png::Read(a);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, dm::Screen::width());
  Press("e");
  EXPECT_NE(ScreenshotFeature::ScreenshotPath(), a) << "a later frame, a later name";

  // R: the kit's camera above the main camera.
  dm::GameObject* rig = dm::CreateObject("Rig");
  auto* kit = rig->AddComponent<dm::VehicleCamera>();
  // The kit's camera sits on a parent of the main camera, and R switches that component off and on
  // again.
  dm::Camera::main()->transform()->SetParent(&rig->transform());
  Press("r");
  EXPECT_FALSE(kit->enabled());
  Press("r");
  EXPECT_TRUE(kit->enabled());
  std::filesystem::remove_all(p.parent_path());
}

}  // namespace
