// A pile-up: eight catalogue cars in a walled arena, each chasing the one across at full speed for
// 60 s of game time, with the whole damage chain on (the contact rule and the damage event, the
// health with its immunity and attacker memory, smoke and fire, wrecks and their detonations,
// parts that come loose and fly off, lights, the plates over the cars). Baseline in the same run:
// the same arena, cars, AI and time without the damage components (no health, no damage
// component's members, no body parts or their pieces, the kit's damage switched off). The cars
// start worn (20 health) so that wrecks come within the minute. Read sim_s_per_wall_s of each and
// their ratio; parts_off, parts_loose, wrecks and hits say how much damage the run saw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "content/content.h"
#include "gameplay/car/CarDeadVFX.h"
#include "gameplay/car/CarHealth.h"
#include "gameplay/car/Damagable.h"
#include "gameplay/car/DetachablePart.h"
#include "gameplay/car/PaintScratches.h"
#include "gameplay/car/VehicleDamageMembers.h"
#include "gameplay/modes/GameModManager.h"
#include "platform/engine.h"
#include "platform/physics.h"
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
    Random::InitState(11);
    GameData::ResetInstance();
    VehicleSettings::Reset();
    VehicleControls::Reset();
    Resources::SetContentRoot(DENTMOOR_CONTENT_DIR);
    engine = std::make_unique<Engine>(MakeVirtualClock());
    RegisterContent(*engine);
  }
  ~Fresh() {
    engine.reset();
    GameData::ResetInstance();
    Prefs::Close();
  }
};

struct Result {
  double wall = 0;
  int partsOff = 0, partsLoose = 0, wrecks = 0, hits = 0;
};

void Box(const char* name, Vec3 at, Vec3 size) {
  GameObject* g = CreateObject(name);
  g->transform().SetPosition(at);
  g->AddComponent<BoxCollider>()->SetSize(size);
}

// The arena and the eight cars; with `damage` false every damage component goes before the
// cars' first frame.
Result RunPileUp(bool damage, double seconds) {
  Fresh f;
  SessionData* s = SessionData::Instance();
  s->MultiplayerMode = false;
  s->singleMode = SessionData::SingleMode::Derby;
  auto start = Clock::now();
  Box("Ground", {0, -0.5f, 0}, {80, 1, 80});
  Box("WallN", {0, 1, 30}, {62, 2, 1});
  Box("WallS", {0, 1, -30}, {62, 2, 1});
  Box("WallE", {30, 1, 0}, {1, 2, 62});
  Box("WallW", {-30, 1, 0}, {1, 2, 62});
  // The match the cars' health asks for: a bootstrap that resolves no mode.
  GameObject* boot = CreateObject("GameModManager");
  boot->SetActive(false);
  GameModManager::Instance = boot->AddComponent<GameModManager>();

  std::vector<VehicleController*> cars;
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * 45.0f;
    Quat facing = Quat::Euler(0, a + 180, 0);
    Vec3 at = Quat::Euler(0, a, 0) * Vec3(0, 0.3f, 20);
    TemplateRef t = GameData::LoadCarPrefab(i % 9);
    VehicleController* car = VehicleSceneManager::SpawnVehicle(*t, at, facing, false, true, true);
    car->gameObject()->AddComponent<VehicleAiController>();
    if (damage) {
      car->gameObject()->AddComponent<CarHealth>();
    } else {
      car->useDamage = false;
      GameObject* go = car->gameObject();
      for (auto* p : go->GetComponentsInChildren<DetachablePart>(true)) Destroy(p);
      for (auto* p : go->GetComponentsInChildren<Damagable>(true)) Destroy(p);
      for (auto* p : go->GetComponentsInChildren<CarDeadVFX>(true)) Destroy(p);
      for (auto* p : go->GetComponentsInChildren<PaintScratches>(true)) Destroy(p);
    }
    cars.push_back(car);
  }
  for (size_t i = 0; i < cars.size(); ++i) {
    auto* ai = cars[i]->GetComponent<VehicleAiController>();
    ai->navigationMode = VehicleAiController::NavigationMode::ChaseTarget;
    ai->targetChase = cars[(i + 4) % cars.size()]->gameObject();
    ai->useRaycasts = false;
  }
  f.engine->Step();
  // Worn cars, so wrecks and their detonations throw parts about within the minute.
  if (damage)
    for (VehicleController* car : cars) car->GetComponent<CarHealth>()->SetCarHp(20);
  Result r;
  CarHealth::OnDamageTaken.Add([&r](float, VehicleController*, VehicleController*) { ++r.hits; });
  double t0 = f.engine->time();
  while (f.engine->time() - t0 < seconds) f.engine->Step();
  r.wall = std::chrono::duration<double>(Clock::now() - start).count();
  for (DetachablePart* p : f.engine->FindObjectsOfType<DetachablePart>(true))
    r.partsOff += p->broken ? 1 : 0, r.partsLoose += p->IsLoose() ? 1 : 0;
  for (CarHealth* h : f.engine->FindObjectsOfType<CarHealth>(true))
    r.wrecks += h->isWrecked ? 1 : 0;
  return r;
}

void BM_PileUp(benchmark::State& state) {
  const double seconds = 60;
  double damageWall = 0, plainWall = 0;
  int partsOff = 0, partsLoose = 0, wrecks = 0, hits = 0;
  for (auto _ : state) {
    Result d = RunPileUp(true, seconds);
    Result p = RunPileUp(false, seconds);
    damageWall += d.wall;
    plainWall += p.wall;
    partsOff += d.partsOff;
    partsLoose += d.partsLoose;
    wrecks += d.wrecks;
    hits += d.hits;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["damage_sim_s_per_wall_s"] = seconds * n / damageWall;
  state.counters["plain_sim_s_per_wall_s"] = seconds * n / plainWall;
  state.counters["parts_off"] = partsOff / n;
  state.counters["parts_loose"] = partsLoose / n;
  state.counters["wrecks"] = wrecks / n;
  state.counters["hits"] = hits / n;
  state.counters["ratio"] = damageWall / plainWall;
}
BENCHMARK(BM_PileUp)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
