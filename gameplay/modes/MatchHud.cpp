#include "gameplay/modes/MatchHud.h"

dm::Ref<MatchHud> MatchHud::Current;

namespace {
void ForgetHud() {
  MatchHud::Current.reset();
}
// A new engine starts without the last run's HUD.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetHud), true);
}  // namespace
