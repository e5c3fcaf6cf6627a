#include "gameplay/modes/DerbyManager.h"

dm::Ref<DerbyManager> DerbyManager::Instance;

namespace {
void ForgetManager() {
  DerbyManager::Instance.reset();
}
// A new engine starts with no derby.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);
}  // namespace

void DerbyManager::OnCreate() {
  Instance = this;
}

// The derby's countdown and spawns come with the derby itself.
void DerbyManager::StartCountDown() {}

void DerbyManager::SpawnPlayerOnline() {}
