#include "gameplay/world/SpeedLine.h"

dm::Event<> SpeedLine::OnSpeedLineTouched;

namespace {
void ForgetListeners() {
  SpeedLine::OnSpeedLineTouched.Clear();
}
// A new engine starts with nobody listening to the last run's strips.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);
}  // namespace
