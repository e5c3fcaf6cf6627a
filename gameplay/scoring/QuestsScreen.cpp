#include "gameplay/scoring/QuestsScreen.h"

dm::Ref<QuestsScreen> QuestsScreen::Current;

namespace {
void ForgetScreen() {
  QuestsScreen::Current.reset();
}
// A new engine starts without the last run's quests screen.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetScreen), true);
}  // namespace
