#include "frontend/hud/MatchLinks.h"

#include "platform/vehicle.h"

namespace MatchLinks {

void FlyCameraOn() {}
void FlyCameraOff() {}
void HideCamera() {}
void SetGameOverCamera() {}
int FlyOverWaypointCount() {
  return -1;
}
void TapToStarted() {}
void RespawnCar() {}
dm::VehicleController* PlayerCar() {
  auto* scene = dm::VehicleSceneManager::Instance();
  return scene ? scene->activePlayerVehicle.get() : nullptr;
}
bool PlayerCarAlive() {
  return PlayerCar() != nullptr;
}
void WreckPlayerCar() {}
void RepairPlayerCar() {}
void FixRigidAngular(dm::VehicleController*) {}
void SpawnDriverGameOver() {}
void RespawnPlayerOnline() {}
void RespawnPlayerOffline() {}
void HideAllBots() {}
bool RaceManagerRuns() {
  return false;
}
dm::Transform* RaceResultsSpot() {
  return nullptr;
}
bool DerbyManagerRuns() {
  return false;
}
dm::Transform* DerbySpawnPoint() {
  return nullptr;
}
void ResetTrickExp() {}
void ResetTrickScore() {}
void HideTrickScore() {}
int StarsOfTheRace(int, int, int) {
  return 0;
}
bool InitBonusTargets() {
  return false;
}
void CollectBonusTarget(BonusTargetItem*) {}
void CollectAllBonusTargetsX2() {}

}  // namespace MatchLinks
