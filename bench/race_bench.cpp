// One whole offline race on the circuit: three laps, three bots and the player's car on the
// kit's autopilot, from the start tap to the player's finish, headless on the virtual clock.
// Baseline in the same run: the same race's physics alone, that is the same map, the same four
// cars from the same slots driven by the kit's AI along the same waypoints for the same
// simulated time, without the match (bootstrap, race manager, records, gates' logic, the game's
// car members). Read sim_s_per_wall_s of each and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "content/content.h"
#include "content/map_builder.h"
#include "frontend/hud/InGameGUI.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "platform/engine.h"
#include "platform/vehicle.h"
#include "state/GameData.h"
#include "state/SessionData.h"

namespace {

using namespace dm;
using Clock = std::chrono::steady_clock;

struct Fresh {
  std::unique_ptr<Engine> engine;
  Fresh() {
    Log::SetEnabled(false);
    Prefs::OpenInMemory();
    Random::InitState(7);
    GameData::ResetInstance();
    VehicleSettings::Reset();
    VehicleControls::Reset();
    Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
    engine = std::make_unique<Engine>(MakeVirtualClock());
    RegisterContent(*engine);
  }
  ~Fresh() {
    InGameGUI::Instance.reset();
    engine.reset();
    GameData::ResetInstance();
    Prefs::Close();
  }
};

// The whole race; returns the simulated seconds from the tap to the finish (0 if unfinished).
double RunRace(double* wall) {
  Fresh f;
  SessionData* s = SessionData::Instance();
  s->MultiplayerMode = false;
  s->singleMode = SessionData::SingleMode::Race;
  s->currentStage = 0;
  s->currentRace = 0;
  ModeData& entry = GameData::ModesData().modes[0].stages[0].modesDatas[0];
  s->timeReqs = entry.GetTimes();
  s->rewards = entry.GetRewards();
  s->expRewards = entry.GetRewards();
  auto start = Clock::now();
  f.engine->LoadScene("Race_Circuit");
  for (int i = 0; i < 10 && !(RaceManager::instance() && RaceManager::instance()->isStarted); ++i)
    f.engine->Step();
  RaceManager* rm = RaceManager::instance();
  VehicleController* player = VehicleSceneManager::Get().activePlayerVehicle.get();
  if (!rm || !player) return 0;
  auto* ai = player->gameObject()->AddComponent<VehicleAiController>();
  ai->waypointsContainer = rm->currentSettings->waypointsContainer;
  VehicleAiMembers::Of(ai);
  GameModManager::Instance->TapToStarted();
  double t0 = f.engine->time();
  CarInfo* me = rm->GetPlayerInfo();
  while (!me->isFinished() && f.engine->time() - t0 < 600) f.engine->Step();
  *wall = std::chrono::duration<double>(Clock::now() - start).count();
  return me->isFinished() ? f.engine->time() - t0 : 0;
}

// The same cars on the same map, driven by the kit alone for `seconds`.
double RunPhysicsAlone(double seconds) {
  Fresh f;
  auto start = Clock::now();
  const content::MapFile map = content::ReadMapFile("Race_Circuit");
  GameObject* settings;
  {
    BuildBatch batch;
    content::BuildMapWorld(map);
    settings = content::BuildMapSettings(map);
  }
  auto* rs = settings->GetComponent<RaceSettings>();
  for (int i = 0; i < 4; ++i) {
    TemplateRef t = GameData::LoadCarPrefab(i == 0 ? GameData::PlayerCar() : Random::Range(0, 9));
    Transform* slot = rs->checkPointContainer->StartPoint(i);
    VehicleController* car = VehicleSceneManager::SpawnVehicle(
        *t, slot->position(), slot->rotation(), i == 0, true, true);
    auto* ai = car->gameObject()->AddComponent<VehicleAiController>();
    ai->waypointsContainer = rs->waypointsContainer;
  }
  double t0 = f.engine->time();
  while (f.engine->time() - t0 < seconds) f.engine->Step();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_OfflineRace(benchmark::State& state) {
  double raceSim = 0, raceWall = 0, physWall = 0;
  for (auto _ : state) {
    double wall = 0;
    double sim = RunRace(&wall);
    if (sim <= 0) {
      state.SkipWithError("the race did not finish");
      return;
    }
    raceSim += sim;
    raceWall += wall;
    physWall += RunPhysicsAlone(sim);
  }
  state.counters["race_sim_s"] = raceSim / static_cast<double>(state.iterations());
  state.counters["race_sim_s_per_wall_s"] = raceSim / raceWall;
  state.counters["physics_sim_s_per_wall_s"] = raceSim / physWall;
  state.counters["ratio"] = raceWall / physWall;
}
BENCHMARK(BM_OfflineRace)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
