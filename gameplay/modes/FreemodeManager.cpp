#include "gameplay/modes/FreemodeManager.h"

#include "gameplay/modes/MatchHud.h"

dm::Ref<FreemodeManager> FreemodeManager::Instance;

namespace {
void ForgetManager() {
  FreemodeManager::Instance.reset();
}
// A new engine starts with no free ride.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);
}  // namespace

void FreemodeManager::OnCreate() {
  Instance = this;
  gui = MatchHud::Current;
}
