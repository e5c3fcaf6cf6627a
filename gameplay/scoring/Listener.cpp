/*
 * Publishes totals through one shared event and supplies the player's car and the whole-number
 * conversion to the listener kinds.
 */
#include "gameplay/scoring/Listener.h"

#include <cmath>
#include <limits>

dm::Event<Listener*, float> Listener::OnValueAdded;

namespace {
void ForgetListeners() {
  Listener::OnValueAdded.Clear();
}
// A new engine starts with nobody counting the last run's values.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);
}  // namespace

void Listener::InvokeValueAdded(float val) {
  if (OnValueAdded.Count() > 0) OnValueAdded.Invoke(this, val);
}

dm::VehicleController* Listener::PlayerCar() {
  // Looked up on each call, so a change of the active vehicle is followed.
  dm::VehicleSceneManager* vsm = dm::VehicleSceneManager::Instance();
  return vsm ? vsm->activePlayerVehicle.get() : nullptr;
}

// Converting an out-of-range float to int is undefined in C++, so limits are checked before the
// cast: 3e9 gives 2147483520, and -2.7 gives -2.
int Listener::TruncToInt(float v) {
  if (std::isnan(v)) return 0;
  constexpr float lo = static_cast<float>(std::numeric_limits<int>::min());
  constexpr float hi = 2147483520.0f;  // the largest float below 2^31
  if (v <= lo) return std::numeric_limits<int>::min();
  if (v >= hi) return static_cast<int>(hi);
  return static_cast<int>(v);
}
