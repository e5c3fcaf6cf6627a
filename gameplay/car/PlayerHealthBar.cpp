#include "gameplay/car/PlayerHealthBar.h"

dm::Ref<PlayerHealthBar> PlayerHealthBar::Current;

namespace {
void ForgetBar() {
  PlayerHealthBar::Current.reset();
}
// A new engine starts without the last run's bar.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetBar), true);
}  // namespace
