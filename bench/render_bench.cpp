// Frame time of the race on "Race_Circuit" with eight cars (the race's player and bots, and
// more of the kit's AI cars on the free grid slots) at 1280x720, drawn offscreen on the
// machine's OpenGL (llvmpipe here), split into simulation (the engine's frame: physics, the
// game, the UI) and drawing (the render server's frame, waited for). The baseline is the
// simulation of the same frames, in the same run: ratio = drawing time / simulation time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "content/content.h"
#include "frontend/hud/InGameGUI.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "state/GameData.h"
#include "state/SessionData.h"

namespace {

using namespace dm;
using Clock = std::chrono::steady_clock;

void BM_RaceFrame(benchmark::State& state) {
  RenderOptions ro;
  ro.width = 1280;
  ro.height = 720;
  std::string why;
  auto server = RenderServer::Create(ro, &why);
  if (!server) {
    state.SkipWithError(("no offscreen OpenGL: " + why).c_str());
    return;
  }
  Log::SetEnabled(false);
  Prefs::OpenInMemory();
  Random::InitState(7);
  GameData::ResetInstance();
  VehicleSettings::Reset();
  VehicleControls::Reset();
  Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
  double sim = 0, draw = 0;
  int frames = 0;
  {
    Engine engine(MakeVirtualClock());
    RegisterContent(engine);
    SessionData* s = SessionData::Instance();
    s->MultiplayerMode = false;
    s->singleMode = SessionData::SingleMode::Race;
    ModeData& entry = GameData::ModesData().modes[0].stages[0].modesDatas[0];
    s->timeReqs = entry.GetTimes();
    s->rewards = entry.GetRewards();
    s->expRewards = entry.GetRewards();
    engine.LoadScene("Race_Circuit");
    for (int i = 0; i < 10 && !(RaceManager::instance() && RaceManager::instance()->isStarted); ++i)
      engine.Step();
    RaceManager* rm = RaceManager::instance();
    if (!rm || !rm->currentSettings) {
      state.SkipWithError("the race did not come up");
      return;
    }
    // Fill the grid to eight with the kit's AI cars.
    auto& slots = rm->currentSettings->checkPointContainer->startPoints;
    for (size_t i = VehicleSceneManager::Get().allVehicles().size(); i < 8 && i < slots.size();
         ++i) {
      TemplateRef t = GameData::LoadCarPrefab(static_cast<int>(i % 9));
      VehicleController* car =
          VehicleSceneManager::SpawnVehicle(*t, slots[i]->transform().position(),
                                            slots[i]->transform().rotation(), false, true, true);
      if (!car) continue;
      auto* ai = car->gameObject()->AddComponent<VehicleAiController>();
      ai->waypointsContainer = rm->currentSettings->waypointsContainer;
    }
    if (VehicleController* player = VehicleSceneManager::Get().activePlayerVehicle.get()) {
      auto* ai = player->gameObject()->AddComponent<VehicleAiController>();
      ai->waypointsContainer = rm->currentSettings->waypointsContainer;
      VehicleAiMembers::Of(ai);
    }
    GameModManager::Instance->TapToStarted();
    for (int i = 0; i < 240; ++i) engine.Step();  // countdown and the start
    for (auto _ : state) {
      auto t0 = Clock::now();
      engine.Step();
      auto t1 = Clock::now();
      server->Render();
      server->Finish();
      auto t2 = Clock::now();
      sim += std::chrono::duration<double>(t1 - t0).count();
      draw += std::chrono::duration<double>(t2 - t1).count();
      ++frames;
    }
    state.counters["cars"] = static_cast<double>(VehicleSceneManager::Get().allVehicles().size());
    InGameGUI::Instance.reset();
  }
  GameData::ResetInstance();
  Prefs::Close();
  state.counters["sim_ms"] = frames ? sim * 1000 / frames : 0;
  state.counters["draw_ms"] = frames ? draw * 1000 / frames : 0;
  state.counters["ratio"] = sim > 0 ? draw / sim : 0;
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
