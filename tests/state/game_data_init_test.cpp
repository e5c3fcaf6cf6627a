// The first scene's start-up, headless: the first-launch step, the session and the hub once per
// process, every catalogue path registered, and the record found again by a second run.
#include <filesystem>
#include <fstream>

#include "platform/ads.h"
#include "platform/localization.h"
#include "platform/notifications.h"
#include "platform/social.h"
#include "state/CurrencyManager.h"
#include "state/SceneLoader.h"
#include "state/SessionData.h"
#include "tests/state/startup_fixture.h"

namespace dmtest {
namespace {

TEST_F(StartupTest, FreshInstallStartsIntoTheMenu) {
  StartGame();
  EXPECT_EQ(entered, (std::vector<std::string>{"Start", "Menu"}));
  SessionData* s = SessionData::Instance();
  EXPECT_TRUE(s->init);
  EXPECT_TRUE(s->isX2cash && s->isX2exp);
  EXPECT_FALSE(s->MultiplayerMode);
  EXPECT_TRUE(dm::Ads::IsInitialized());
  EXPECT_TRUE(dm::Notifications::IsInitialized());
  EXPECT_EQ(dm::Social::Activations(), 1);
  EXPECT_EQ(GameData::SessionCount(), 1);
  EXPECT_TRUE(GameData::ConsentAsked());
  EXPECT_EQ(Events("SessionsCount"), std::vector<std::string>{R"({"1":""})"});
  EXPECT_FALSE(dm::Analytics::FirstActivationCountsAsUpdate());
  EXPECT_FLOAT_EQ(dm::Time::fixedDeltaTime(), 0.01f);
  EXPECT_EQ(GameData::SavedValues().carInfos.size(), GameData::carInfos().size());
  EXPECT_TRUE(SceneLoader::ScreenNeverSleeps());
  // The session object and the hub survive the scene change.
  EXPECT_TRUE(SessionData::Exists());
  EXPECT_NE(LoadingScreen::Instance(), nullptr) << "the menu's own loading screen took over";
}

// What the catalogues name and no content registers is told at start-up (tests/content), not
// stood in for; the cars and the menu are all there.
TEST_F(StartupTest, EveryCatalogueCarIsTheRealCarAndTheMenuIsThere) {
  for (auto& car : GameData::carInfos()) {
    auto t = engine().LoadTemplate("ReadyCars/" + car.prefabName);
    ASSERT_NE(t, nullptr) << car.prefabName;
    dm::GameObject* go = engine().Instantiate(*t);
    EXPECT_NE(go->GetComponentInChildren<dm::VehicleController>(true), nullptr)
        << car.prefabName << " is the real car, not a stand-in";
    dm::Destroy(go);
  }
  EXPECT_FALSE(GameData::carInfos().empty());
  EXPECT_TRUE(engine().HasScene(GameData::SceneData().sceneMenu.name));
  Frames(1);
}

TEST_F(StartupTest, SecondRunFindsTheSameRecord) {
  ASSERT_TRUE(dm::Prefs::Open());
  StartGame();
  CurrencyManager::Instance()->AddCoins(120);
  GameData::SetTotalExp(1500);
  GameData::Save();
  dm::Prefs::Close();
  Restart();
  ASSERT_TRUE(dm::Prefs::Open());
  StartGame();
  EXPECT_EQ(GameData::Money(), 120);
  EXPECT_EQ(GameData::TotalExp(), 1500);
  EXPECT_EQ(GameData::Level(), 2);
  EXPECT_EQ(GameData::SessionCount(), 2);
  EXPECT_TRUE(dm::Analytics::FirstActivationCountsAsUpdate());
  dm::Prefs::Close();
}

TEST_F(StartupTest, FirstLaunchLanguageRule) {
  struct Case {
    const char* device;
    bool consentAlready;
    const char* language;
  };
  const Case cases[] = {{"Ukrainian", false, "Russian"},
                        {"ru_RU.UTF-8", false, "Russian"},
                        {"Belarusian", false, "Russian"},
                        {"German", false, "English"},
                        {"Ukrainian", true, "English"}};
  for (auto& c : cases) {
    Restart();
    dm::Prefs::DeleteAll();
    dm::Settings::Set("device.language", c.device);
    if (c.consentAlready) GameData::SetConsentAsked(true);
    dm::Localization::SetLanguage("English");
    engine().LoadScene("Start");
    Frames(2);  // the scene, then its first frame: no waiting for the player
    EXPECT_EQ(dm::Localization::CurrentLanguage(), c.language) << c.device;
    EXPECT_TRUE(GameData::ConsentAsked()) << c.device;
    EXPECT_TRUE(SessionData::Instance()->init) << c.device;
    auto* screen = dm::GameObject::Find("StartScreen");
    EXPECT_EQ(screen, nullptr) << "the first-launch screen is hidden at once";
  }
}

TEST_F(StartupTest, AFirstLaunchWithABrokenTextsFileStillStartsUp) {
  const std::string old = dm::Resources::ContentRoot();
  const std::string dir = dmtest::TempDir("content");
  std::filesystem::copy(old, dir, std::filesystem::copy_options::recursive);
  std::ofstream(dir + "/Texts/Localization.json") << "{\"languages\": [";
  dm::Resources::SetContentRoot(dir);
  dm::Localization::Unload();
  dm::Settings::Set("device.language", "Ukrainian");
  dmtest::LogCapture log;
  engine().LoadScene("Start");
  EXPECT_NO_THROW(Frames(2));
  dm::Resources::SetContentRoot(old);
  dm::Localization::Unload();
  EXPECT_TRUE(SessionData::Instance()->init);
  EXPECT_TRUE(GameData::ConsentAsked());
  EXPECT_TRUE(log.Contains("Texts/Localization.json"));
  std::filesystem::remove_all(dir);
}

TEST_F(StartupTest, StartUpRunsOncePerProcess) {
  StartGame();
  // A start-up component in a later scene runs Init directly, and nothing twice.
  SceneLoader::LoadLevelByName("Start");
  for (int i = 0; i < 20 && engine().ActiveScene() != "Menu"; ++i) engine().Step();
  EXPECT_EQ(engine().ActiveScene(), "Menu");
  EXPECT_EQ(GameData::SessionCount(), 1);
  EXPECT_EQ(Events("SessionsCount").size(), 1u);
}

}  // namespace
}  // namespace dmtest
