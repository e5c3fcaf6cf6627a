#include "gameplay/modes/MatchStartPanel.h"

dm::Ref<MatchStartPanel> MatchStartPanel::Current;

namespace {
void ForgetPanel() {
  MatchStartPanel::Current.reset();
}
// A new engine starts without the last run's panel.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetPanel), true);
}  // namespace
