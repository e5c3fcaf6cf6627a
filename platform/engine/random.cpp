// Random: our own mapping on top of the generator, so a seed gives the same game everywhere.
#include <cstdint>
#include <random>

#include "platform/engine.h"

namespace dm {

namespace {
// The seed is the caller's (--seed, a test); where the sequence stands belongs to the run.
struct RandomState {
  uint64_t seed = 12345;
  std::mt19937_64 rng{12345};
  std::mt19937_64 side{SideSeed(12345)};
  static uint64_t SideSeed(uint64_t seed) { return seed ^ 0x9E3779B97F4A7C15ull; }
};
RandomState& RandomSource() {
  static RandomState r;
  return r;
}
std::mt19937_64& Rng() {
  return RandomSource().rng;
}
// A new engine draws the same numbers as a fresh start with the same seed.
const EngineReset kRandomReset([] {
  Rng().seed(RandomSource().seed);
  RandomSource().side.seed(RandomState::SideSeed(RandomSource().seed));
});
int RangeOf(std::mt19937_64& rng, int a, int b) {
  if (b <= a) return a;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(a + static_cast<int64_t>(rng() % span));
}
double Unit53() {
  return static_cast<double>(Rng()() >> 11) * (1.0 / 9007199254740992.0);
}
}  // namespace

namespace Random {
void InitState(uint64_t seed) {
  RandomSource().seed = seed;
  Rng().seed(seed);
  RandomSource().side.seed(RandomState::SideSeed(seed));
}
int Range(int a, int b) {
  return RangeOf(Rng(), a, b);
}
int SideRange(int a, int b) {
  return RangeOf(RandomSource().side, a, b);
}
float Range(float a, float b) {
  // Inclusive of both ends: the unit draw covers [0, 1].
  double u = static_cast<double>(Rng()() >> 11) * (1.0 / 9007199254740991.0);
  return static_cast<float>(a + (b - a) * u);
}
float value() {
  return Range(0.0f, 1.0f);
}
Vec3 insideUnitSphere() {
  for (;;) {
    Vec3 v{static_cast<float>(Unit53() * 2 - 1), static_cast<float>(Unit53() * 2 - 1),
           static_cast<float>(Unit53() * 2 - 1)};
    if (v.SqrLength() <= 1) return v;
  }
}
Vec2 insideUnitCircle() {
  for (;;) {
    Vec2 v{static_cast<float>(Unit53() * 2 - 1), static_cast<float>(Unit53() * 2 - 1)};
    if (v.x * v.x + v.y * v.y <= 1) return v;
  }
}
}  // namespace Random

}  // namespace dm
