// A race map loaded headless on the virtual clock, with the game's content, a session chosen as
// the menu would choose it, and the race HUD's labels the race manager drives.
#pragma once

#include <string>

#include "content/content.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/InGameNotifications.h"
#include "frontend/hud/MatchButtons.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "platform/ui.h"
#include "platform/vehicle.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace dmtest {

class RaceTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    dm::Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
    dm::VehicleSettings::Reset();
    dm::VehicleControls::Reset();
    RegisterContent(engine());
  }

  // Chooses a career race as the mode screen does and loads its map.
  void LoadRace(int stage, int race) {
    SessionData* s = SessionData::Instance();
    s->MultiplayerMode = false;
    s->singleMode = SessionData::SingleMode::Race;
    s->currentStage = stage;
    s->currentRace = race;
    ModeData& entry = GameData::ModesData().modes[0].stages[stage].modesDatas[race];
    s->timeReqs = entry.GetTimes();
    s->rewards = entry.GetRewards();
    s->expRewards = entry.GetRewards();
    std::string scene = GameData::SceneData().scenesInfos[entry.mapIndex].name;
    ASSERT_TRUE(engine().LoadScene(scene));
    Frames(1);
    EnsureHud();
  }

  // The race HUD's labels, unless the scene's own HUD already has them.
  void EnsureHud() {
    if (InGameGUI* g = InGameGUI::Instance.get(); g && g->raceCountdown) return;
    dm::GameObject* root = dm::CreateObject("TestHUD");
    auto* gui = root->AddComponent<InGameGUI>();
    auto label = [&](const char* name) {
      dm::GameObject* go = dm::CreateObject(name, &root->transform());
      go->SetActive(false);
      return go->AddComponent<dm::ui::Label>();
    };
    gui->raceCountdown = label("Countdown");
    gui->racePosition = label("Position");
    gui->raceLaps = label("Laps");
    gui->raceTimer = label("Timer");
    gui->raceInfo = dm::CreateObject("RaceInfo", &root->transform());
    gui->trialTimer = dm::CreateObject("TrialTimer", &root->transform());
    gui->raceInfo->SetActive(false);
    gui->trialTimer->SetActive(false);
    for (int i = 0; i < 3; ++i)
      gui->raceStars.push_back(dm::CreateObject("Star", &root->transform()));
    InGameGUI::Instance = gui;
  }

  RaceManager* rm() { return RaceManager::instance(); }
  dm::VehicleController* player() {
    return dm::VehicleSceneManager::Get().activePlayerVehicle.get();
  }
  CarInfo* playerRecord() { return rm() ? rm()->GetPlayerInfo() : nullptr; }

  // The start tap as the player gives it: the HUD's start button when the scene has one.
  void Tap() {
    if (auto* start = engine().FindObjectOfType<ButtonStart>())
      start->TapToStart();
    else
      GameModManager::Instance->TapToStarted();
  }

  // Frames until the grid is prepared.
  void UntilGrid() {
    for (int i = 0; i < 20 && !(rm() && rm()->isStarted); ++i) Frames(1);
    ASSERT_TRUE(rm() && rm()->isStarted);
    // The HUD as the player's start tap leaves it, since the tests hand the tap to the bootstrap
    // themselves: the HUD shown, the start panel (and its automatic start) gone.
    if (InGameGUI* g = InGameGUI::Instance.get()) g->StartGame();
  }

  // The player's car driven by the kit's AI along the race's waypoints.
  void Autopilot() {
    dm::VehicleController* car = player();
    ASSERT_TRUE(car);
    auto* ai = car->gameObject()->AddComponent<dm::VehicleAiController>();
    ai->waypointsContainer = rm()->currentSettings->waypointsContainer;
    VehicleAiMembers::Of(ai);
  }

  // Runs until the player's record is finished or the game-time budget is spent.
  bool RunUntilFinished(double seconds) {
    double end = engine().time() + seconds;
    while (engine().time() < end) {
      Frames(1);
      if (playerRecord() && playerRecord()->isFinished()) return true;
    }
    return false;
  }
};

}  // namespace dmtest
