#include "gameplay/modes/DerbyManager.h"

dm::Ref<DerbyManager> DerbyManager::Instance;

void DerbyManager::OnCreate() {
  Instance = this;
}

// The derby's countdown and spawns come with the derby itself.
void DerbyManager::StartCountDown() {}

void DerbyManager::SpawnPlayerOnline() {}
