// Per-frame cost of the engine's loop with a busy scene, each as a ratio against an empty frame
// measured in the same run (the ratios, not the nanoseconds, are what to compare between
// machines). Run the Release build: build/bench/engine_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"

namespace {

constexpr int kCount = 1000;

// Nanoseconds per frame of each case, from the last (longest) run of each.
std::map<std::string, double>& Results() {
  static std::map<std::string, double> r;
  return r;
}
const char* const kEmpty = "empty frame";

// Light per-frame work of the kind gameplay components do.
struct Spinner : dm::Component {
  void OnUpdate() override { transform()->Rotate({0, 90 * dm::Time::deltaTime(), 0}); }
};
struct Drifter : dm::Component {
  float phase = 0;
  void OnUpdate() override {
    phase += dm::Time::deltaTime();
    transform()->SetLocalPosition({phase, 0, 0});
  }
};
struct Counter : dm::Component {
  int frames = 0;
  float seconds = 0;
  void OnUpdate() override {
    ++frames;
    seconds += dm::Time::deltaTime();
  }
};

struct Sleeper : dm::Component {
  dm::Routine Sleep() { co_await dm::WaitForSeconds(1e9f); }
};

struct Gauge : dm::Component {
  std::vector<float> values = std::vector<float>(kCount);
};

// Steps the engine once per benchmark iteration and records the time per frame.
void Measure(benchmark::State& state, dm::Engine& engine, const char* name) {
  for (int i = 0; i < 10; ++i) engine.Step();  // first frames (OnStart) out of the way
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) engine.Step();
  auto t1 = std::chrono::steady_clock::now();
  double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() /
              static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  Results()[name] = ns;
  auto empty = Results().find(kEmpty);
  if (empty != Results().end() && empty->second > 0)
    state.counters["x_empty_frame"] = ns / empty->second;
}

std::unique_ptr<dm::Engine> NewEngine() {
  dm::Log::SetEnabled(false);
  dm::Random::InitState(1);
  return std::make_unique<dm::Engine>(dm::MakeVirtualClock());
}

void BM_EmptyFrame(benchmark::State& state) {
  auto engine = NewEngine();
  Measure(state, *engine, kEmpty);
}

void BM_ObjectsWithThreeComponents(benchmark::State& state) {
  auto engine = NewEngine();
  for (int i = 0; i < kCount; ++i) {
    dm::GameObject* go = engine->CreateObject("Prop" + std::to_string(i));
    go->AddComponent<Spinner>();
    go->AddComponent<Drifter>();
    go->AddComponent<Counter>();
  }
  Measure(state, *engine, "1,000 objects x 3 components");
}

void BM_WaitingRoutines(benchmark::State& state) {
  auto engine = NewEngine();
  auto* sleeper = engine->CreateObject("Sleepers")->AddComponent<Sleeper>();
  for (int i = 0; i < kCount; ++i) sleeper->StartRoutine(sleeper->Sleep());
  Measure(state, *engine, "1,000 waiting routines");
}

void BM_ActiveTweens(benchmark::State& state) {
  auto engine = NewEngine();
  auto* gauge = engine->CreateObject("Gauges")->AddComponent<Gauge>();
  for (int i = 0; i < kCount; ++i)
    dm::Tween::Value(gauge, 0, 1, 1.0f + 0.001f * i,
                     [gauge, i](float v) { gauge->values[static_cast<size_t>(i)] = v; })
        .SetLoops(-1, dm::Loop::Yoyo)
        .SetEase(dm::Ease::InOutSine);
  Measure(state, *engine, "1,000 active tweens");
  dm::Tween::KillAll();
}

BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_ObjectsWithThreeComponents);
BENCHMARK(BM_WaitingRoutines);
BENCHMARK(BM_ActiveTweens);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& r = Results();
  auto empty = r.find(kEmpty);
  if (empty == r.end() || empty->second <= 0) return 0;
  std::printf("\nPer-frame cost against an empty frame (%.0f ns):\n", empty->second);
  for (auto& [name, ns] : r)
    if (name != kEmpty)
      std::printf("  %-30s %10.0f ns  %6.1fx\n", name.c_str(), ns, ns / empty->second);
  return 0;
}
