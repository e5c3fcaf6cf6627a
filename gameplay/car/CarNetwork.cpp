#include "gameplay/car/CarNetwork.h"

dm::Ref<DerbyRoom> DerbyRoom::Current;

namespace {
void ForgetRoom() {
  DerbyRoom::Current.reset();
}
// A new engine starts without the last run's room object.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetRoom), true);
}  // namespace
