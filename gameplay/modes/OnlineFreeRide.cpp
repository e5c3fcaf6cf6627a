#include "gameplay/modes/OnlineFreeRide.h"

dm::Ref<OnlineFreeRide> OnlineFreeRide::Current;
dm::Event<> OnlineFreeRide::OnOnlineCoinCollected;

namespace {
void ForgetManager() {
  OnlineFreeRide::Current.reset();
  OnlineFreeRide::OnOnlineCoinCollected.Clear();
}
// A new engine starts without the last run's manager.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);
}  // namespace
