#include "online/FreemodeManagerOnline.h"

dm::Ref<FreemodeManagerOnline> FreemodeManagerOnline::Instance;

namespace {
void ForgetManager() {
  FreemodeManagerOnline::Instance.reset();
}
// A new engine starts without the last run's manager.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);
}  // namespace

void FreemodeManagerOnline::OnCreate() {
  Instance = this;
  Current = this;
}

// The networked spawn comes with the online free ride.
void FreemodeManagerOnline::SpawnPlayerOnline() {}
