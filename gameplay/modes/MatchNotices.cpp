#include "gameplay/modes/MatchNotices.h"

dm::Ref<MatchNotices> MatchNotices::Current;

namespace {
void ForgetNotices() {
  MatchNotices::Current.reset();
}
// A new engine starts without the last run's notices.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetNotices), true);
}  // namespace
