/*
 * Forwards the match interface's requests to the gameplay singletons, so the HUD code need not
 * include their headers. Calls that go through an instance look it up afresh and test it first,
 * while calls to static functions of the spawners, the score display and the race manager are
 * passed straight on. Nothing is cached here, so a piece that appears or goes away mid-match is
 * picked up on the next call.
 */
#include "frontend/hud/MatchLinks.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/modes/CarSpawner.h"
#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/DerbyManager.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/scoring/BonusTargetManager.h"
#include "gameplay/scoring/ScoreCanvas.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "gameplay/world/CameraManager.h"
#include "platform/vehicle.h"

namespace MatchLinks {

void FlyCameraOn() {
  if (CameraManager::Instance) CameraManager::Instance->FlyCameraOn();
}
void FlyCameraOff() {
  if (CameraManager::Instance) CameraManager::Instance->FlyCameraOff();
}
void HideCamera() {
  if (CameraManager::Instance) CameraManager::Instance->HideCamera();
}
void SetGameOverCamera() {
  if (CameraManager::Instance) CameraManager::Instance->SetCamera();
}
int FlyOverWaypointCount() {
  CameraWaypoints* w = CameraWaypoints::Instance.get();
  // Keeps two cases apart: -1 means no waypoint object, 0 means one with an empty list.
  // ButtonStart's waiting time depends on the difference.
  return w ? static_cast<int>(w->wps.size()) : -1;
}

void TapToStarted() {
  if (GameModManager::Instance) GameModManager::Instance->TapToStarted();
}
void RespawnCar() {
  if (GameModManager::Instance) GameModManager::Instance->RespawnCar();
}

dm::VehicleController* PlayerCar() {
  auto* scene = dm::VehicleSceneManager::Instance();
  // Null both without a vehicle scene and without an active player vehicle, so callers need a
  // single check.
  return scene ? scene->activePlayerVehicle.get() : nullptr;
}
bool PlayerCarAlive() {
  dm::VehicleController* car = PlayerCar();
  if (!car) return false;
  CarHealth* h = car->GetComponent<CarHealth>();
  // A car without a CarHealth component cannot be wrecked and counts as alive; having no car at
  // all counts as not alive.
  return !h || !h->IsCarWrecked();
}
void WreckPlayerCar() {
  if (dm::VehicleController* car = PlayerCar())
    if (CarHealth* h = car->GetComponent<CarHealth>()) h->WreckCar();
}
void RepairPlayerCar() {
  if (dm::VehicleController* car = PlayerCar())
    if (CarHealth* h = car->GetComponent<CarHealth>()) h->RepairCar();
}
void FixRigidAngular(dm::VehicleController* car) {
  // The null test must come first, since the members are looked up from the car itself.
  if (car) VehicleControllerMembers::Of(car)->PublicFixRigidAngular();
}
void SpawnDriverGameOver() {
  DriverSpawner::SpawnDriverGameOver();
}

void RespawnPlayerOnline() {
  CarSpawner::RespawnPlayerOnline();
}
void RespawnPlayerOffline() {
  CarSpawner::RespawnPlayerOffline();
}
void HideAllBots() {
  CarSpawner::HideAllBots();
}
bool RaceManagerRuns() {
  return RaceManager::instance() != nullptr;
}
dm::Transform* RaceResultsSpot() {
  RaceManager* rm = RaceManager::instance();
  // The checkpoint container is tested separately because a race manager can exist without one
  // assigned.
  if (!rm || !rm->checkPointContainer) return nullptr;
  return rm->checkPointContainer->StartPoint(5);
}
bool DerbyManagerRuns() {
  return static_cast<bool>(DerbyManager::Instance);
}
dm::Transform* DerbySpawnPoint() {
  // Read from the spawner's static field, not from the derby manager, so the result is null
  // whenever no spawn point is recorded there.
  dm::GameObject* sp = CarSpawner::currentPlayerSpawnPoint.get();
  return sp ? &sp->transform() : nullptr;
}

void ResetTrickExp() {
  dm::VehicleController* car = PlayerCar();
  // ResetExp is static, so the component serves only as a condition: without a scorer on the
  // player's car the experience is left alone. ResetTrickScore below needs the component itself.
  if (car && car->GetComponent<ScoreCounter>()) ScoreCounter::ResetExp();
}
void ResetTrickScore() {
  if (dm::VehicleController* car = PlayerCar())
    if (ScoreCounter* sc = car->GetComponent<ScoreCounter>()) sc->ResetScore();
}
void HideTrickScore() {
  ScoreCanvas::HideScore();
}

int StarsOfTheRace(int mode, int stage, int race) {
  return RaceManager::SavedStars(mode, stage, race);
}

bool InitBonusTargets() {
  // The result tells the caller whether InitNew ran, not whether it produced any targets.
  BonusTargetManager* m = BonusTargetManager::Instance.get();
  if (!m) return false;
  m->InitNew();
  return true;
}

}  // namespace MatchLinks
