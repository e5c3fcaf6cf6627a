#include "online/RaceHelper.h"

#include "gameplay/modes/RaceManager.h"

dm::Ref<RaceHelper> RaceHelper::Instance;

namespace {
void ForgetHelper() {
  RaceHelper::Instance.reset();
}
// A new engine starts without the last run's room object.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetHelper), true);
}  // namespace

void RaceHelper::OnCreate() {
  if (!Instance) Instance = this;
  RegisterRpc("StartRace", &RaceHelper::StartRace);
}

void RaceHelper::StartRace() {
  if (RaceManager* rm = RaceManager::instance()) rm->StartRaceOnline();
}
