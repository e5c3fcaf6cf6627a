// The game's content and catalogues on the virtual clock at 50 frames a second, so that every
// frame is exactly one physics step, and a player's car whose controller is switched off: the
// test says step by step what the car does (in the air, drifting, its speed).
#pragma once

#include <string>
#include <vector>

#include "content/content.h"
#include "gameplay/car/CarHealth.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "platform/vehicle.h"
#include "state/CurrencyManager.h"
#include "state/GameData.h"
#include "state/SessionData.h"
#include "tests/state/state_fixture.h"

namespace dmtest {

class ScoringTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    dm::Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
    dm::VehicleControls::Reset();
    RegisterContent(engine());
    GameData::Init();
    engine().SetTargetFrameRate(50);
    // The cars' health lives in a match only: a bootstrap that resolves no mode stands for it.
    dm::GameObject* boot = dm::CreateObject("GameModManager");
    boot->SetActive(false);
    GameModManager::Instance = boot->AddComponent<GameModManager>();
  }

  // The player's car held in the air where nothing touches it, with its health; the trick
  // scorer on it when asked.
  dm::VehicleController* SpawnScriptedCar(bool withScorer = true) {
    dm::TemplateRef t = engine().LoadTemplate("ReadyCars/Bolt");
    EXPECT_TRUE(t);
    if (!t) return nullptr;
    dm::VehicleController* car = dm::VehicleSceneManager::SpawnVehicle(
        *t, {0, 200, 0}, dm::Quat::Identity(), true, true, true);
    car->SetEnabled(false);
    car->rigid()->SetKinematic(true);
    car->gameObject()->AddComponent<CarHealth>();
    if (withScorer) scorer = car->gameObject()->AddComponent<ScoreCounter>();
    car->NoS = 0;
    return car;
  }

  SessionData& session() { return *SessionData::Instance(); }
  int Coins() { return CurrencyManager::Instance()->coins; }

  ScoreCounter* scorer = nullptr;
};

// Every value a static float event raised while this lives.
struct Heard {
  explicit Heard(dm::Event<float>& e) : event(e) {
    token = e.Add([this](float v) { values.push_back(v); });
  }
  ~Heard() { event.Remove(token); }
  dm::Event<float>& event;
  dm::EventToken token;
  std::vector<float> values;
};

}  // namespace dmtest
