#include "gameplay/modes/MatchPhotoMode.h"

dm::Ref<MatchPhotoMode> MatchPhotoMode::Current;

namespace {
void ForgetPhotoMode() {
  MatchPhotoMode::Current.reset();
}
// A new engine starts without the last run's photo mode.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetPhotoMode), true);
}  // namespace
