// Eight AI cars lapping the test oval at the 0.02 s step: our whole kit (engine frame, physics
// sync, wheels, controller, AI, contacts) against bare Bullet ray-cast vehicles with the same
// bodies, wheels and ground, driven by a plain steer-to-waypoint loop. Two grounds: the oval's
// boxes as they are, and the same oval as a triangle mesh (where the kit's exact box test for
// rays does not apply). The bare side's wheels skip their own chassis, as the kit's do.
// Argument: 0 boxes, 1 mesh. The ratio is what counts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/bare_bullet.h"
#include "bench/track_mesh.h"
#include "content/physics_content.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

namespace {

using namespace dm;
constexpr int kCars = 8;
constexpr int kWarmSteps = 100;
constexpr float kStep = 0.02f;

// ---------------------------------------------------------------------------------------------
// Our kit: the oval scene with eight AI bots, one frame per physics step.

struct KitRace {
  std::unique_ptr<Engine> engine;
  std::vector<VehicleAiController*> bots;
  std::vector<bench::TrackMesh> meshes;  // empty on boxes
  GameObject* oval = nullptr;

  explicit KitRace(bool mesh) {
    Log::SetEnabled(false);
    engine = std::make_unique<Engine>(MakeVirtualClock());
    engine->SetTargetFrameRate(50);
    content::RegisterPhysicsContent(*engine);
    oval = content::BuildTestOval();
    if (mesh) meshes = bench::MeshTheTrack(oval, bench::kMeshCell);
    auto* wps = GameObject::Find("Oval/Waypoints")->GetComponent<WaypointsContainer>();
    TemplateRef t = engine->LoadTemplate("ReadyCars/Bolt");
    for (int i = 0; i < kCars; ++i) {
      Transform& slot =
          GameObject::Find(("Oval/StartSlots/Slot" + std::to_string(i)).c_str())->transform();
      VehicleController* car = VehicleSceneManager::SpawnVehicle(
          *t, slot.position(), slot.rotation(), false, true, true);
      auto* ai = car->gameObject()->AddComponent<VehicleAiController>();
      ai->waypointsContainer = wps;
      bots.push_back(ai);
    }
  }
  ~KitRace() { Log::SetEnabled(true); }
  void Step() { engine->Step(); }
};

// ---------------------------------------------------------------------------------------------
// Bare Bullet: the kit's ground and cars as read off the kit before its first step.

struct BareRace {
  bench::BareWorld w;
  std::vector<btVector3> waypoints;
  std::vector<int> next;
  std::vector<float> stuck, reverse;  // seconds slow, seconds left backing out
  int passed = 0;                     // waypoints reached, all cars

  explicit BareRace(const KitRace& kit) {
    if (kit.meshes.empty())
      w.AddBoxesOf(kit.oval);
    else
      for (const bench::TrackMesh& m : kit.meshes) w.AddMesh(m);
    for (const Ref<GameObject>& g :
         kit.oval->GetComponentInChildren<WaypointsContainer>()->waypoints)
      waypoints.push_back(bench::Bt(g->transform().position()));
    for (VehicleAiController* ai : kit.bots) w.AddCar(bench::ReadCar(*ai->car()));
    next.assign(w.cars.size(), 0);
    stuck.assign(w.cars.size(), 0);
    reverse.assign(w.cars.size(), 0);
  }

  void Step() {
    for (size_t i = 0; i < w.cars.size(); ++i) {
      bench::BareWorld::Car& c = w.cars[i];
      const btTransform& t = c.body->getWorldTransform();
      btVector3 to = waypoints[static_cast<size_t>(next[i])] - t.getOrigin();
      to.setY(0);
      if (to.length() < 12) {
        next[i] = (next[i] + 1) % static_cast<int>(waypoints.size());
        ++passed;
      }
      btVector3 fwd = t.getBasis().getColumn(2);
      fwd.setY(0);
      float angle = std::atan2(fwd.cross(to).y(), fwd.dot(to));
      float steer = std::clamp(angle * 1.6f, -0.6f, 0.6f);
      float kmh = c.body->getLinearVelocity().length() * 3.6f;
      // Slower where the road turns away.
      float aim = std::fabs(angle) > 0.25f ? 60.0f : 90.0f;
      float force = kmh < aim ? 3000.0f : 0.0f;
      // Stuck against a wall or a car: back out for a second with the wheel the other way.
      stuck[i] = kmh < 5 && reverse[i] <= 0 ? stuck[i] + kStep : 0;
      if (stuck[i] > 2) reverse[i] = 1;
      if (reverse[i] > 0) {
        reverse[i] -= kStep;
        force = -3000;
        steer = -steer;
      }
      for (int k = 0; k < c.vehicle->getNumWheels(); ++k) {
        if (c.vehicle->getWheelInfo(k).m_bIsFrontWheel)
          c.vehicle->setSteeringValue(steer, k);
        else
          c.vehicle->applyEngineForce(force, k);
        c.vehicle->setBrake(kmh > aim + 20 ? 200.0f : 0.0f, k);
      }
    }
    w.Step(kStep);
  }
};

// Both in one run: each iteration steps both races once, timed separately; the counters give
// each side's time per step and the ratio.
void BM_KitVersusBare(benchmark::State& state) {
  bool mesh = state.range(0) != 0;
  KitRace kit(mesh);
  BareRace bare(kit);
  for (int i = 0; i < kWarmSteps; ++i) kit.Step(), bare.Step();
  double kitSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    kit.Step();
    auto t1 = std::chrono::steady_clock::now();
    bare.Step();
    auto t2 = std::chrono::steady_clock::now();
    kitSeconds += std::chrono::duration<double>(t1 - t0).count();
    bareSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["kit_us_per_step"] = kitSeconds / n * 1e6;
  state.counters["bare_us_per_step"] = bareSeconds / n * 1e6;
  state.counters["ratio"] = bareSeconds > 0 ? kitSeconds / bareSeconds : 0;
  state.counters["triangles"] = static_cast<double>(bench::TriangleCount(kit.meshes));
  int laps = 0;
  for (auto* b : kit.bots) laps += b->lap;
  state.counters["kit_laps"] = laps;
  state.counters["bare_laps"] =
      static_cast<double>(bare.passed) / static_cast<double>(bare.waypoints.size());
  state.SetLabel(mesh ? "mesh" : "boxes");
}
BENCHMARK(BM_KitVersusBare)
    ->ArgName("mesh")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(6000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
