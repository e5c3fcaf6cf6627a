#include "gameplay/world/KruppSaw.h"

dm::Event<> KruppSaw::OnKrupp;

namespace {
void ForgetListeners() {
  KruppSaw::OnKrupp.Clear();
}
// A new engine starts with nobody listening to the last run's excavators.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);
}  // namespace
