// The whole offline race on a triangle-mesh version of "Race_Circuit", headless on the virtual
// clock: the player's car on the kit's autopilot and the bots, three laps, every frame of the
// match (bootstrap, race manager, gates, records, places, HUD, the kit, the AI) from the start
// tap to the player's finish. Baseline in the same run: the same bodies as bare Bullet ray-cast
// vehicles on the same triangles, stepped as many times, driven by the wheel inputs the match
// gave each car in each step (recorded during the match and replayed).
//
// The map's boxes (ground, walls, ramp) are cut into triangles of at most four metres, about
// 13,000 of them, so neither side gets the kit's exact ray test against boxes. The race
// catalogue asks for three bots and the race spawns at most four; the bench adds the others the
// way the race sets up its own (same slots rule, same AI settings, entered into the race before
// the countdown). Argument: cars in the race (8, 16, 32, 64).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/bare_bullet.h"
#include "bench/track_mesh.h"
#include "content/content.h"
#include "content/hud_content.h"
#include "content/map_builder.h"
#include "content/state_content.h"
#include "frontend/hud/InGameGUI.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/modes/VehicleAiMembers.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "state/GameData.h"
#include "state/SessionData.h"

namespace {

using namespace dm;
constexpr double kMaxRaceSeconds = 300;  // a race that has not finished by then is an error
constexpr int kFramesATurn = 30;

// What one wheel was told in one step.
struct WheelInput {
  float motorTorque, brakeTorque, steerAngle;
};
// Where one car's body started a step.
struct BodyStart {
  Vec3 position;  // the car's origin
  Quat rotation;
  Vec3 velocity, angularVelocity;
  bool kinematic;  // held by the countdown
};

// Writes down every car's wheel inputs in every fixed step. Made after every car, so its step
// runs after theirs and sees what their wheels were just given.
struct InputRecorder : Component {
  std::vector<Ref<VehicleController>> cars;
  std::vector<std::vector<Ref<WheelCollider>>> wheels;
  size_t perStep = 0;
  // The steps since the bare side last caught up: it replays them after each turn of frames,
  // so the lists stay short and cost the match no growing.
  std::vector<WheelInput> log;   // steps × cars × wheels
  std::vector<BodyStart> start;  // steps × cars
  std::vector<BodyStart> last;   // each car's latest, for a car that is gone
  int first = 0;                 // the step the lists begin with
  int steps = 0;
  double metres = 0;  // driven by all cars

  void Add(VehicleController* car) {
    cars.emplace_back(car);
    last.emplace_back();
    auto& ws = wheels.emplace_back();
    for (WheelCollider* w : car->GetComponentsInChildren<WheelCollider>()) ws.emplace_back(w);
    perStep += ws.size();
  }
  void OnFixedStep() override {
    ++steps;
    for (size_t c = 0; c < cars.size(); ++c) {
      if (Rigidbody* rb = cars[c] ? cars[c]->rigid() : nullptr) {
        last[c] = {rb->position(), rb->rotation(), rb->velocity(), rb->angularVelocity(),
                   rb->isKinematic()};
        metres += rb->velocity().Length() * Time::fixedDeltaTime();
      }
      start.push_back(last[c]);
      for (auto& w : wheels[c])
        log.push_back(w ? WheelInput{w->motorTorque, w->brakeTorque, w->steerAngle}
                        : WheelInput{0, 0, 0});
    }
  }
  // The bare side has replayed everything so far.
  void Forget() {
    first = steps;
    log.clear();
    start.clear();
  }
};

// The meshes the scene was built with, for the bare side.
std::vector<bench::TrackMesh>& SceneMeshes() {
  static std::vector<bench::TrackMesh> m;
  return m;
}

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
    CarSpawner::ClearBots();
    engine.reset();
    GameData::ResetInstance();
    Prefs::Close();
    Log::SetEnabled(true);
  }
};

// The circuit with its boxes as triangles, and start slots for `cars` cars by the map's rule
// (pairs seven metres apart behind the start line).
void RegisterMeshCircuit(Engine& engine, int cars) {
  auto map = std::make_shared<content::MapFile>(content::ReadMapFile("Race_Circuit"));
  auto& slots = map->race->startSlots;
  for (int k = static_cast<int>(slots.size()); k < cars; ++k) {
    content::Placement p;
    p.onRoad = true;
    p.along = -6 - 7.0f * static_cast<float>(k / 2);
    p.side = k % 2 ? 3.0f : -3.0f;
    p.up = 0.1f;
    slots.push_back(p);
  }
  engine.RegisterScene({map->name,
                        [map] {
                          BuildBatch batch;
                          content::BuildMapWorld(*map);
                          SceneMeshes() =
                              bench::MeshTheTrack(GameObject::Find(map->name), bench::kMeshCell);
                          CreateObject("GameModManager")->AddComponent<GameModManager>();
                          BuildMatchScreens();
                          BuildLoadingScreen();
                        },
                        map->fixedStep});
  for (const std::string& path : map->settingsTemplates)
    engine.RegisterTemplate(path, [map] { return content::BuildMapSettings(*map); });
}

// The race's obstacle-ray settings for one AI driver, as the race gives its bots.
void SetUpDriver(VehicleAiController* ai, RaceSettings* rs) {
  const auto& gs = GameData::GameSettings();
  ai->navigationMode = VehicleAiController::NavigationMode::FollowWaypoints;
  ai->waypointsContainer = rs->waypointsContainer;
  ai->useRaycasts = gs.raceUseRaycast;
  ai->obstacleLayers = static_cast<int>(gs.raceObstacleMask);
  ai->raycastLength = gs.raceRayDistance;
  ai->raycastAngle = gs.raceRayAngle;
}

// The same cars on the same triangles, replaying the match step by step: each car starts each
// step where the match's car started it and gets the inputs its wheels got. Left to its inputs
// alone, a bare car soon drifts off the match's line (the two wheel models differ) and ends up
// parked against a wall or fallen off the map, which is no longer the same work.
struct BareReplay {
  bench::BareWorld w;
  std::vector<dm::Vec3> com;
  int done = 0;  // steps replayed

  BareReplay(const std::vector<bench::TrackMesh>& meshes,
             const std::vector<bench::CarBuild>& cars) {
    for (const bench::TrackMesh& m : meshes) w.AddMesh(m);
    for (const bench::CarBuild& c : cars) {
      w.AddCar(c);
      com.push_back(c.centerOfMass);
    }
  }

  // Replays the recorder's next step (kept out of line so a profile shows the bare side whole).
  [[gnu::noinline]] void Step(const InputRecorder& rec) {
    const float dt = 0.02f;
    const size_t k = static_cast<size_t>(done - rec.first);
    const WheelInput* in = rec.log.data() + k * rec.perStep;
    const BodyStart* at = rec.start.data() + k * w.cars.size();
    for (size_t i = 0; i < w.cars.size(); ++i, ++at) {
      bench::BareWorld::Car& c = w.cars[i];
      c.body->setWorldTransform(
          btTransform(bench::Bt(at->rotation), bench::Bt(at->position + at->rotation * com[i])));
      c.body->setLinearVelocity(bench::Bt(at->velocity));
      c.body->setAngularVelocity(bench::Bt(at->angularVelocity));
      for (int k = 0; k < c.vehicle->getNumWheels(); ++k, ++in) {
        float r = c.vehicle->getWheelInfo(k).m_wheelsRadius;
        // Bullet's brake is the most impulse the wheel may take along the road in a step.
        c.vehicle->applyEngineForce(at->kinematic ? 0 : in->motorTorque / r, k);
        c.vehicle->setBrake(at->kinematic ? 1e5f : in->brakeTorque / r * dt, k);
        c.vehicle->setSteeringValue(in->steerAngle * kDeg2Rad, k);
      }
    }
    w.Step(dt);
    ++done;
  }
};

struct MatchResult {
  double matchSeconds = 0, bareSeconds = 0;  // the frames from the tap to the finish; the replay
  int frames = 0, steps = 0;
  double raceTime = 0;  // simulated, from the tap
  int place = 0;
  double metres = 0;
  size_t triangles = 0;
  std::string error;
};

// The match and its bare replay side by side: after each turn of the match, the bare side
// replays the steps that turn made.
MatchResult RunMatch(int cars) {
  using Clock = std::chrono::steady_clock;
  MatchResult out;
  Fresh f;
  RegisterMeshCircuit(*f.engine, cars);
  SessionData* s = SessionData::Instance();
  s->MultiplayerMode = false;
  s->singleMode = SessionData::SingleMode::Race;
  s->currentStage = 0;
  s->currentRace = 0;
  ModeData& entry = GameData::ModesData().modes[0].stages[0].modesDatas[0];
  entry.botsCount = cars - 1;
  s->timeReqs = entry.GetTimes();
  s->rewards = entry.GetRewards();
  s->expRewards = entry.GetRewards();
  f.engine->LoadScene("Race_Circuit");
  for (int i = 0; i < 10 && !(RaceManager::instance() && RaceManager::instance()->isStarted); ++i)
    f.engine->Step();
  RaceManager* rm = RaceManager::instance();
  VehicleSceneManager& vsm = VehicleSceneManager::Get();
  VehicleController* player = vsm.activePlayerVehicle.get();
  if (!rm || !rm->isStarted || !player) {
    out.error = "the race did not come up";
    return out;
  }
  RaceSettings* rs = rm->currentSettings.get();
  // The bots the race does not spawn itself, on the next slots, entered like its own.
  for (int i = static_cast<int>(vsm.allVehicles().size()); i < cars; ++i) {
    VehicleAiController* bot = CarSpawner::SpawnBot(rm->checkPointContainer->StartPoint(i));
    if (!bot) {
      out.error = "a bot could not be spawned";
      return out;
    }
    SetUpDriver(bot, rs);
    VehicleController* car = bot->GetComponent<VehicleController>();
    rm->AddCarInfo(car);
    car->canControl = false;
    for (WheelCollider* w : {car->RearLeftWheelCollider.get(), car->RearRightWheelCollider.get()})
      if (w) w->mass = 1;
  }
  // The autopilot, as the headless game gives it.
  auto* ai = player->gameObject()->AddComponent<VehicleAiController>();
  VehicleAiMembers::Of(ai);
  SetUpDriver(ai, rs);

  auto* rec = CreateObject("InputRecorder")->AddComponent<InputRecorder>();
  std::vector<bench::CarBuild> builds;
  for (VehicleController* car : vsm.allVehicles()) {
    rec->Add(car);
    builds.push_back(bench::ReadCar(*car));
  }
  BareReplay bare(SceneMeshes(), builds);
  out.triangles = bench::TriangleCount(SceneMeshes());

  GameModManager::Instance->TapToStarted();
  double t0 = f.engine->time();
  CarInfo* me = rm->GetPlayerInfo();
  // Half a second of the match, then the same steps bare, by turns: both sides meet the same
  // load of the machine, and neither finds its data pushed out of the caches by the other's at
  // every frame.
  bool running = true;
  while (running) {
    auto a = Clock::now();
    for (int k = 0; k < kFramesATurn && running; ++k) {
      f.engine->Step();
      ++out.frames;
      running = !me->isFinished() && f.engine->time() - t0 < kMaxRaceSeconds;
    }
    auto b = Clock::now();
    while (bare.done < rec->steps) bare.Step(*rec);
    auto c = Clock::now();
    rec->Forget();
    out.matchSeconds += std::chrono::duration<double>(b - a).count();
    out.bareSeconds += std::chrono::duration<double>(c - b).count();
  }
  if (!me->isFinished()) {
    out.error = "the player did not finish";
    return out;
  }
  out.steps = rec->steps;
  out.raceTime = f.engine->time() - t0;
  out.place = rm->GetCurrentPosition(me);
  out.metres = rec->metres;
  return out;
}

void BM_Match(benchmark::State& state) {
  int cars = static_cast<int>(state.range(0));
  double match = 0, bare = 0, steps = 0;
  MatchResult last;
  for (auto _ : state) {
    last = RunMatch(cars);
    if (!last.error.empty()) {
      state.SkipWithError(last.error.c_str());
      return;
    }
    match += last.matchSeconds;
    bare += last.bareSeconds;
    steps += last.steps;
  }
  state.counters["match_us_per_step"] = match / steps * 1e6;
  state.counters["bare_us_per_step"] = bare / steps * 1e6;
  state.counters["ratio"] = bare > 0 ? match / bare : 0;
  state.counters["race_s"] = last.raceTime;
  state.counters["steps"] = last.steps;
  state.counters["frames"] = last.frames;
  state.counters["place"] = last.place;
  state.counters["km"] = last.metres / 1000;  // driven, all cars
  state.counters["triangles"] = static_cast<double>(last.triangles);
}
BENCHMARK(BM_Match)->ArgName("cars")->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
