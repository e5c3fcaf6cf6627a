// The start-up road on the game's content, and scenes that hold only a loading screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/analytics.h"
#include "state/AnalyticsManager.h"
#include "state/GameData.h"
#include "state/LoadingScreen.h"
#include "tests/state/state_fixture.h"

namespace dmtest {

// The game's content registered; the scenes entered are recorded.
struct StartupTest : StateTest {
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
    engine_.reset();
    ResetGameState();
    engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
    entered.clear();
    RegisterContent(engine());
    engine().sceneLoaded.Add([this](const std::string& n) { entered.push_back(n); });
  }
};

// Scenes "A", "B", "C" and "Menu", each only a loading screen with its overlay; "A" stands.
struct SceneLoadTest : StateTest {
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

}  // namespace dmtest
