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

// The derby's countdown, spawns, end and wreck bookkeeping come with the derby itself.
void DerbyManager::StartCountDown() {}

void DerbyManager::SpawnPlayerOnline() {}

void DerbyManager::GameOver(bool /*isWin*/) {}

void DerbyManager::KillThis(CarHealth* /*car*/) {}

void DerbyManager::CheckWin() {}
