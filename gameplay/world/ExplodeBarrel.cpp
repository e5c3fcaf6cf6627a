#include "gameplay/world/ExplodeBarrel.h"

dm::Event<ExplodeBarrel*> ExplodeBarrel::OnBarrelExploded;

namespace {
void ForgetListeners() {
  ExplodeBarrel::OnBarrelExploded.Clear();
}
// A new engine starts with nobody listening to the last run's barrels.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);
}  // namespace
