// Scene loading: one change at a time, refusals that change nothing, the physics step of the
// menu and of the other scenes, and a catalogue without a menu scene.
#include <filesystem>

#include "platform/tween.h"
#include "state/SceneLoader.h"
#include "state/SessionData.h"
#include "tests/state/startup_fixture.h"

namespace dmtest {
namespace {

TEST_F(StartupTest, ASceneCatalogueWithoutAMenuStopsAtTheStartWithAnError) {
  // The content without its scene catalogue: there is no menu to go to.
  const std::string old = dm::Resources::ContentRoot();
  const std::string dir = dmtest::TempDir("content");
  std::filesystem::copy(old, dir, std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir + "/Infos/ScenesData.json");
  dm::Resources::SetContentRoot(dir);
  GameData::ResetInstance();
  dmtest::LogCapture log;
  StartGame(120);
  dm::Resources::SetContentRoot(old);
  // The start scene is not reloaded over and over in place of the missing menu.
  EXPECT_EQ(entered, std::vector<std::string>{"Start"});
  EXPECT_TRUE(log.Contains("menu")) << "the player is told there is no menu scene";
  EXPECT_FALSE(SceneLoader::LoadMenu());
}

TEST_F(SceneLoadTest, OneChangeAtATimeAndRefusalsChangeNothing) {
  SessionData::Instance()->init = true;
  dm::Time::SetFixedDeltaTime(0.01f);
  SessionData::Instance()->MultiplayerMode = true;
  dmtest::LogCapture log;
  EXPECT_FALSE(SceneLoader::LoadLevelByName("NoSuchScene"));
  EXPECT_FALSE(LoadingScreen::Instance()->Busy);
  EXPECT_FLOAT_EQ(dm::Time::fixedDeltaTime(), 0.01f) << "a refused load keeps the step";
  float v = 0;
  dm::Tween::Value(nullptr, 0, 1, 5, [&](float x) { v = x; });
  EXPECT_FALSE(SceneLoader::LoadLevelByName("NoSuchScene"));
  EXPECT_EQ(dm::Tween::ActiveCount(), 1) << "a refused load keeps the tweens";
  EXPECT_TRUE(SceneLoader::LoadLevelByName("B"));
  EXPECT_EQ(dm::Tween::ActiveCount(), 0) << "a scene change ends every tween";
  EXPECT_FALSE(SceneLoader::LoadLevelByName("C"));
  EXPECT_FALSE(SceneLoader::LoadMenu());
  EXPECT_TRUE(SessionData::Instance()->MultiplayerMode) << "a refused menu load keeps the room";
  engine().RunFor(1);
  EXPECT_EQ(engine().ActiveScene(), "B");
  EXPECT_FLOAT_EQ(dm::Time::fixedDeltaTime(), 0.02f);
  EXPECT_TRUE(SceneLoader::LoadMenu());
  engine().RunFor(1);
  EXPECT_EQ(engine().ActiveScene(), "Menu");
  EXPECT_FLOAT_EQ(dm::Time::fixedDeltaTime(), 0.01f);
  EXPECT_FALSE(SessionData::Instance()->MultiplayerMode);
  // An empty name reloads the active scene.
  EXPECT_TRUE(SceneLoader::LoadLevelByName());
  EXPECT_EQ(LoadingScreen::Instance()->SceneName, "Menu");
}

}  // namespace
}  // namespace dmtest
