/*
 * Publishes the showroom's root through Instance, which an engine reset clears, and at start hands
 * manTransform's transform to the driver spawner.
 */
#include "frontend/garage/CarSpawnRoot.h"

#include "gameplay/modes/CarSpawner.h"

dm::Ref<CarSpawnRoot> CarSpawnRoot::Instance;

namespace {
void ForgetRoot() {
  CarSpawnRoot::Instance.reset();
}
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetRoot), true);
}  // namespace

void CarSpawnRoot::OnCreate() {
  Instance = this;
}

void CarSpawnRoot::OnStart() {
  if (dm::GameObject* man = manTransform.get()) DriverSpawner::SpawnDriver(&man->transform());
}
