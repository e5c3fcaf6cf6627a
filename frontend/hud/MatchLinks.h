// What the match interface asks of the match itself (cameras, cars, spawner, trick scorer,
// bootstrap, bonus targets), in one place. Each call does nothing (or answers "none") when the
// piece it reaches is not in the scene.
#pragma once

namespace dm {
class Transform;
class VehicleController;
}  // namespace dm

namespace MatchLinks {
// Match cameras.
void FlyCameraOn();
void FlyCameraOff();
void HideCamera();
void SetGameOverCamera();
// Fly-over waypoints of the scene; -1 when the scene has none.
int FlyOverWaypointCount();

// The bootstrap's start tap and manual reset.
void TapToStarted();
void RespawnCar();

// The player's car.
dm::VehicleController* PlayerCar();
bool PlayerCarAlive();
void WreckPlayerCar();
void RepairPlayerCar();
void FixRigidAngular(dm::VehicleController* car);
void SpawnDriverGameOver();

// Spawner.
void RespawnPlayerOnline();
void RespawnPlayerOffline();
void HideAllBots();
// Where the results show the car: start slot 5 of a race's track (null without a race
// manager or slot), or the player's spawn point of a derby (null without a derby manager).
bool RaceManagerRuns();
dm::Transform* RaceResultsSpot();
bool DerbyManagerRuns();
dm::Transform* DerbySpawnPoint();

// Trick scorer on the player's car and its display.
void ResetTrickExp();
void ResetTrickScore();
void HideTrickScore();

// Stars of a saved race by its best time.
int StarsOfTheRace(int mode, int stage, int race);

// Bonus targets: false when the scene has no manager.
bool InitBonusTargets();
}  // namespace MatchLinks
