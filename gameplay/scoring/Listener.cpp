#include "gameplay/scoring/Listener.h"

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
