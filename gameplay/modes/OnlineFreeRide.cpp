#include "gameplay/modes/OnlineFreeRide.h"

dm::Ref<OnlineFreeRide> OnlineFreeRide::Current;

namespace {
void ForgetManager() {
  OnlineFreeRide::Current.reset();
}
// A new engine starts without the last run's manager.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);
}  // namespace
