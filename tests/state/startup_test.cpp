// The start-up road, headless: first scene, first-launch step, session and hub once per
// process, and the loading screen's gate into the menu.
#include <filesystem>
#include <fstream>

#include "content/content.h"
#include "platform/ads.h"
#include "platform/localization.h"
#include "platform/notifications.h"
#include "platform/save.h"
#include "platform/social.h"
#include "platform/tween.h"
#include "state/AnalyticsManager.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"
#include "state/LoadFailureNotice.h"
#include "state/LoadingScreen.h"
#include "state/SceneLoader.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace {

// Runs the start-up road on a virtual clock and checks what is left standing. StartupTest uses the
// full content and goes from Start to Menu, while GateTest uses four scenes that hold only a
// loading screen, so the gate can be stepped frame by frame. StartGame activates analytics before
// the first scene and gives up after maxFrames, so a start-up that hangs fails instead of looping.
// The scenes entered are recorded through the engine's event, which Restart must subscribe to
// again because it builds a new engine.
struct StartupTest : dmtest::StateTest {
  std::vector<std::string> entered;
  void SetUp() override {
    StateTest::SetUp();
    RegisterContent(engine());
    engine().sceneLoaded.Add([this](const std::string& n) { entered.push_back(n); });
  }
  // Starts the game as the program does and runs until the menu stands (or gives up).
  void StartGame(int maxFrames = 60) {
    AnalyticsActivator::Activate();
    engine().LoadScene("Start");
    for (int i = 0; i < maxFrames && engine().ActiveScene() != "Menu"; ++i) engine().Step();
  }
  // A process end and a new start on the same store.
  void Restart() {
    // The old engine goes before the game state is reset, so none of its objects is still alive
    // when that happens.
    engine_.reset();
    dmtest::ResetGameState();
    // The new engine gets a clock of its own, so no time carries over from the previous run.
    engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
    entered.clear();
    RegisterContent(engine());
    engine().sceneLoaded.Add([this](const std::string& n) { entered.push_back(n); });
  }
};

TEST_F(StartupTest, FreshInstallStartsIntoTheMenu) {
  StartGame();
  // The whole list is compared: Start is entered once and no scene comes between it and the menu.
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
  // The count is sent as the parameter's name with an empty value, so the first session reads "1".
  EXPECT_EQ(Events("SessionsCount"), std::vector<std::string>{R"({"1":""})"});
  // False on a fresh store; SecondRunFindsTheSameRecord expects true once an earlier run has been
  // stored.
  EXPECT_FALSE(dm::Analytics::FirstActivationCountsAsUpdate());
  // The menu runs physics at 0.01; the gate tests see 0.02 in the other scenes.
  EXPECT_FLOAT_EQ(dm::Time::fixedDeltaTime(), 0.01f);
  // Even a first launch gets a record with one entry per catalogue car.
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
    // Fatal, because the template is dereferenced on the next line.
    ASSERT_NE(t, nullptr) << car.prefabName;
    dm::GameObject* go = engine().Instantiate(*t);
    EXPECT_NE(go->GetComponentInChildren<dm::VehicleController>(true), nullptr)
        << car.prefabName << " is the real car, not a stand-in";
    dm::Destroy(go);
  }
  // The loop above would pass on an empty catalogue; this check rules that out.
  EXPECT_FALSE(GameData::carInfos().empty());
  EXPECT_TRUE(engine().HasScene(GameData::SceneData().sceneMenu.name));
  Frames(1);
}

TEST_F(StartupTest, ASceneCatalogueWithoutAMenuStopsAtTheStartWithAnError) {
  // The content without its scene catalogue: there is no menu to go to.
  const std::string old = dm::Resources::ContentRoot();
  const std::string dir = dmtest::TempDir("content");
  // The file is removed from a copy, so the real content stays whole for other tests.
  std::filesystem::copy(old, dir, std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir + "/Infos/ScenesData.json");
  dm::Resources::SetContentRoot(dir);
  // The catalogues may already be held from the old root; dropping the instance makes them load
  // again from the copy.
  GameData::ResetInstance();
  dmtest::LogCapture log;
  // Twice the usual frame limit, since the menu never comes and a repeated reload of Start needs
  // time to show.
  StartGame(120);
  // The content root is shared by the whole process, so it is put back before the checks.
  dm::Resources::SetContentRoot(old);
  // The start scene is not reloaded over and over in place of the missing menu.
  EXPECT_EQ(entered, std::vector<std::string>{"Start"});
  EXPECT_TRUE(log.Contains("menu")) << "the player is told there is no menu scene";
  // Asking for the menu directly is refused as well, so the start-up is not the only guard.
  EXPECT_FALSE(SceneLoader::LoadMenu());
}

TEST_F(StartupTest, SecondRunFindsTheSameRecord) {
  ASSERT_TRUE(dm::Prefs::Open());
  StartGame();
  CurrencyManager::Instance()->AddCoins(120);
  GameData::SetTotalExp(1500);
  // Puts the coins and experience into the store; the second run has nothing else to read them
  // from.
  GameData::Save();
  // Closed before the restart and opened again after it, so the second run reads what was written
  // and not what was still in memory.
  dm::Prefs::Close();
  Restart();
  ASSERT_TRUE(dm::Prefs::Open());
  StartGame();
  EXPECT_EQ(GameData::Money(), 120);
  EXPECT_EQ(GameData::TotalExp(), 1500);
  // The level follows from the experience: 1500 puts the player on level 2.
  EXPECT_EQ(GameData::Level(), 2);
  // Each start adds one to the stored count, so a second run on the same store gives 2.
  EXPECT_EQ(GameData::SessionCount(), 2);
  EXPECT_TRUE(dm::Analytics::FirstActivationCountsAsUpdate());
  dm::Prefs::Close();
}

// The rule runs only while consent has not been asked. The first three rows switch to Russian,
// given as a language name or a locale code, and German stays English. The last row repeats the
// Ukrainian device with consent already stored, and nothing is switched.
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
    // Clears what the previous row stored, above all its consent flag; it has to come before this
    // row's own flag is set.
    dm::Prefs::DeleteAll();
    dm::Settings::Set("device.language", c.device);
    if (c.consentAlready) GameData::SetConsentAsked(true);
    // A known starting language, so Russian afterwards can only come from the rule.
    dm::Localization::SetLanguage("English");
    engine().LoadScene("Start");
    Frames(2);  // the scene, then its first frame: no waiting for the player
    EXPECT_EQ(dm::Localization::CurrentLanguage(), c.language) << c.device;
    EXPECT_TRUE(GameData::ConsentAsked()) << c.device;
    EXPECT_TRUE(SessionData::Instance()->init) << c.device;
    auto* screen = dm::GameObject::Find("StartScreen");
    // A null result is what counts as hidden here.
    EXPECT_EQ(screen, nullptr) << "the first-launch screen is hidden at once";
  }
}

TEST_F(StartupTest, AFirstLaunchWithABrokenTextsFileStillStartsUp) {
  const std::string old = dm::Resources::ContentRoot();
  const std::string dir = dmtest::TempDir("content");
  std::filesystem::copy(old, dir, std::filesystem::copy_options::recursive);
  // Opening the stream empties the copied file, and the text left in it breaks off inside an
  // array.
  std::ofstream(dir + "/Texts/Localization.json") << "{\"languages\": [";
  dm::Resources::SetContentRoot(dir);
  // Without this the texts loaded earlier would still serve and the broken file would not be read.
  dm::Localization::Unload();
  // Picks a device language that makes the first-launch rule switch, so the start-up really needs
  // the broken texts.
  dm::Settings::Set("device.language", "Ukrainian");
  dmtest::LogCapture log;
  engine().LoadScene("Start");
  EXPECT_NO_THROW(Frames(2));
  // Root and texts are put back before the temporary directory is removed at the end.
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

// Gives each scene its own loading screen, since a scene change replaces the old one, and stops in
// "A" with the session not yet initialised. Tests set init by hand, which lets them hold the gate
// shut or open it at a chosen frame.
struct GateTest : dmtest::StateTest {
  void SetUp() override {
    StateTest::SetUp();
    GameData::Load();
    for (const char* n : {"A", "B", "C", "Menu"})
      engine().RegisterScene({n, [] {
                                dm::BuildBatch b;
                                dm::GameObject* go = dm::CreateObject("LoadingScreen");
                                go->AddComponent<LoadingScreen>()->loadingScreen =
                                    dm::CreateObject("Overlay", &go->transform());
                              }});
    engine().LoadScene("A");
    Frames(1);
  }
};

TEST_F(GateTest, WaitsForTheSessionAndForProgress) {
  SessionData* s = SessionData::Instance();
  ASSERT_FALSE(s->init);
  ASSERT_TRUE(SceneLoader::LoadLevelByName("B"));
  LoadingScreen* screen = LoadingScreen::Instance();
  EXPECT_TRUE(screen->Busy);
  EXPECT_TRUE(screen->OverlayShown());
  // Far longer than the load needs, so only the missing session can be holding the scene back.
  engine().RunFor(5);
  EXPECT_EQ(engine().ActiveScene(), "A") << "no activation before the session is initialised";
  EXPECT_GT(screen->fill, 0);
  // The fake progress stops just above 0.75, so the bar never looks finished while the gate is
  // shut.
  EXPECT_LE(screen->fill, 0.76f);
  s->init = true;
  int frames = 0;
  // The cap turns a gate that never opens into a failed check instead of an endless loop.
  while (engine().ActiveScene() == "A" && frames < 10) {
    engine().Step();
    ++frames;
  }
  EXPECT_EQ(engine().ActiveScene(), "B");
  EXPECT_EQ(frames, 1) << "the load had long passed 0.8";

  // With the session ready from the start, activation still waits for progress above 0.8.
  SceneLoader::LoadLevelByName("C");
  // Three frames must still show B and two more must reach C, so activation falls on the fourth or
  // fifth frame.
  for (int i = 0; i < 3; ++i) {
    engine().Step();
    EXPECT_EQ(engine().ActiveScene(), "B") << "frame " << i;
  }
  Frames(2);
  EXPECT_EQ(engine().ActiveScene(), "C");
  EXPECT_FLOAT_EQ(dm::Time::fixedDeltaTime(), 0.02f);
}

TEST_F(GateTest, OneChangeAtATimeAndRefusalsChangeNothing) {
  // Opens the session half of the gate, leaving load progress as the only wait.
  SessionData::Instance()->init = true;
  // Differs from the 0.02 an ordinary scene gets, so a refused load that touched the step would be
  // noticed.
  dm::Time::SetFixedDeltaTime(0.01f);
  SessionData::Instance()->MultiplayerMode = true;
  dmtest::LogCapture log;
  EXPECT_FALSE(SceneLoader::LoadLevelByName("NoSuchScene"));
  EXPECT_FALSE(LoadingScreen::Instance()->Busy);
  EXPECT_FLOAT_EQ(dm::Time::fixedDeltaTime(), 0.01f) << "a refused load keeps the step";
  float v = 0;
  // A witness for the refusals: it lasts five seconds and no time passes before the counts, so it
  // can only vanish if a load ends it.
  dm::Tween::Value(nullptr, 0, 1, 5, [&](float x) { v = x; });
  EXPECT_FALSE(SceneLoader::LoadLevelByName("NoSuchScene"));
  EXPECT_EQ(dm::Tween::ActiveCount(), 1) << "a refused load keeps the tweens";
  EXPECT_TRUE(SceneLoader::LoadLevelByName("B"));
  EXPECT_EQ(dm::Tween::ActiveCount(), 0) << "a scene change ends every tween";
  // B is accepted but not yet active, and that alone refuses both another level and the menu.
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
  // Only an accepted menu load clears the flag; the refused one above left it set.
  EXPECT_FALSE(SessionData::Instance()->MultiplayerMode);
  // An empty name reloads the active scene.
  EXPECT_TRUE(SceneLoader::LoadLevelByName());
  // The screen holds the resolved name, not the empty one that was passed in.
  EXPECT_EQ(LoadingScreen::Instance()->SceneName, "Menu");
}

TEST_F(GateTest, FakeProgressCreepsToJustAboveThreeQuarters) {
  LoadingScreen* screen = LoadingScreen::Instance();
  screen->StartFakeProgress();
  dm::Time::SetTimeScale(0);  // it counts real time
  engine().RunFor(40);
  // The bar stops once it has passed 0.75, and its last step overshoots by less than 0.01.
  EXPECT_GT(screen->fill, 0.75f);
  EXPECT_LT(screen->fill, 0.76f);
  EXPECT_FALSE(screen->fakeProgressCoroutine) << "the routine ended";
}

TEST_F(GateTest, PlayTimeCountsRealSecondsEvenWhilePaused) {
  SessionData* s = SessionData::Instance();
  // Lets the counter start before time is stopped.
  Frames(1);
  dm::Time::SetTimeScale(0);
  engine().RunFor(3.01);
  EXPECT_EQ(s->playTimeSeconds, 3);
  EXPECT_EQ(Events("PlaySeconds"),
            (std::vector<std::string>{R"({"1":""})", R"({"2":""})", R"({"3":""})"}));
}

TEST_F(GateTest, CurrentModeDataIsLookedUpOnceAndKept) {
  SessionData* s = SessionData::Instance();
  s->singleMode = SessionData::SingleMode::Race;
  s->currentStage = 0;
  s->currentRace = 0;
  ModeData* first = s->CurrentModeData();
  ASSERT_NE(first, nullptr);
  // The pointer leads into the catalogue itself and not to a copy, so the caller does not own it.
  EXPECT_EQ(first, &GameData::ModesData().modes[0].stages[0].modesDatas[0]);
  s->currentRace = 1;
  EXPECT_EQ(s->CurrentModeData(), first);
  // Only a null cache leads to a new lookup, and index 99 then gives null.
  s->currentModeData = nullptr;
  s->currentRace = 99;
  dmtest::LogCapture log;
  EXPECT_EQ(s->CurrentModeData(), nullptr);
}

TEST_F(StartupTest, UnreadableRecordIsToldWhenTheMenuStands) {
  // Written before the start, because the record is read on the way to the menu.
  dm::Prefs::WriteBlob("SavedValues", "DMS1 this is not a sealed record at all, not even close");
  std::vector<std::string> popups;
  // Takes the place of the menu's popup and notes each key; returning true reports that the
  // message was shown.
  GameHooks::openFailurePopup = [&](const std::string& key) {
    popups.push_back(key);
    return true;
  };
  StartGame();
  // Extra frames after the menu stands give the notice time to speak, and would also expose a
  // second telling.
  Frames(2);
  ASSERT_EQ(engine().ActiveScene(), "Menu");
  EXPECT_EQ(popups, std::vector<std::string>{"save_unreadable"});
  EXPECT_TRUE(engine().FindObjectOfType<LoadFailureNotice>()->told);
  // The unreadable record is kept under another key, while play goes on with a new one: first
  // session, no money.
  EXPECT_FALSE(GameData::LastKeptAsideKey().empty());
  EXPECT_EQ(GameData::SessionCount(), 1);
  EXPECT_EQ(GameData::Money(), 0);
}

}  // namespace
