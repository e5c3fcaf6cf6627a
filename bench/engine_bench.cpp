// Per-frame cost of the engine's loop with a busy scene, given per thing in it: nanoseconds per
// object (of three light components), per waiting routine and per active tween, each the
// frame's time less an empty frame's (measured first, in the same run) over the thousand
// things. Run: build/bench/engine_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"

namespace {

constexpr int kCount = 1000;

// Nanoseconds of an empty frame, from its last (longest) run.
double& EmptyFrameNs() {
  static double ns = 0;
  return ns;
}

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

// Steps the engine once per benchmark iteration; returns the time per frame.
double Measure(benchmark::State& state, dm::Engine& engine) {
  for (int i = 0; i < 10; ++i) engine.Step();  // first frames (OnStart) out of the way
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) engine.Step();
  auto t1 = std::chrono::steady_clock::now();
  double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() /
              static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["ns_per_frame"] = ns;
  return ns;
}

// The cost of each of the case's kCount things: its frame less an empty one.
void PerThing(benchmark::State& state, double frameNs, const char* counter) {
  state.counters[counter] = (frameNs - EmptyFrameNs()) / kCount;
}

std::unique_ptr<dm::Engine> NewEngine() {
  dm::Log::SetEnabled(false);
  dm::Random::InitState(1);
  return std::make_unique<dm::Engine>(dm::MakeVirtualClock());
}

void BM_EmptyFrame(benchmark::State& state) {
  auto engine = NewEngine();
  EmptyFrameNs() = Measure(state, *engine);
}

void BM_ObjectsWithThreeComponents(benchmark::State& state) {
  auto engine = NewEngine();
  for (int i = 0; i < kCount; ++i) {
    dm::GameObject* go = engine->CreateObject("Prop" + std::to_string(i));
    go->AddComponent<Spinner>();
    go->AddComponent<Drifter>();
    go->AddComponent<Counter>();
  }
  PerThing(state, Measure(state, *engine), "ns_per_object");
}

void BM_WaitingRoutines(benchmark::State& state) {
  auto engine = NewEngine();
  auto* sleeper = engine->CreateObject("Sleepers")->AddComponent<Sleeper>();
  for (int i = 0; i < kCount; ++i) sleeper->StartRoutine(sleeper->Sleep());
  PerThing(state, Measure(state, *engine), "ns_per_routine");
}

void BM_ActiveTweens(benchmark::State& state) {
  auto engine = NewEngine();
  auto* gauge = engine->CreateObject("Gauges")->AddComponent<Gauge>();
  for (int i = 0; i < kCount; ++i)
    dm::Tween::Value(gauge, 0, 1, 1.0f + 0.001f * i,
                     [gauge, i](float v) { gauge->values[static_cast<size_t>(i)] = v; })
        .SetLoops(-1, dm::Loop::Yoyo)
        .SetEase(dm::Ease::InOutSine);
  PerThing(state, Measure(state, *engine), "ns_per_tween");
  dm::Tween::KillAll();
}

BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_ObjectsWithThreeComponents);
BENCHMARK(BM_WaitingRoutines);
BENCHMARK(BM_ActiveTweens);

}  // namespace

BENCHMARK_MAIN();
