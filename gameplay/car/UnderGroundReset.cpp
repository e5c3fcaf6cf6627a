/*
 * Resets cars that enter the trigger. The active player car is teleported at once through
 * CarSpawner; another car goes through TryReset, and if that refuses, it waits in waiting_ and is
 * tried again every fixed step until it succeeds or the car is gone.
 */
#include "gameplay/car/UnderGroundReset.h"

#include <algorithm>

#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/CarSpawner.h"

using namespace dm;

void UnderGroundReset::OnTriggerEnter(Collider* other) {
  Rigidbody* rb = other ? other->attachedRigidbody() : nullptr;
  VehicleController* car = rb ? rb->GetComponent<VehicleController>() : nullptr;
  if (!car) return;
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (vsm && vsm->activePlayerVehicle.get() == car) {
    CarSpawner::TeleportPlayerToCurrentSP();
    return;
  }
  if (TryReset(car)) return;
  // A car can enter with several colliders, but it is queued once.
  bool known = std::any_of(waiting_.begin(), waiting_.end(),
                           [car](const Ref<VehicleController>& w) { return w.get() == car; });
  if (!known) waiting_.push_back(car);
}

void UnderGroundReset::OnFixedStep() {
  std::erase_if(waiting_, [](const Ref<VehicleController>& w) {
    VehicleController* car = w.get();
    return !car || TryReset(car);
  });
}

bool UnderGroundReset::TryReset(VehicleController* car) {
  Rigidbody* rb = car->rigid();
  // False means not yet, and keeps the car waiting.
  if (!rb || rb->isKinematic() || car->manualResetOnCooldown) return false;
  VehicleControllerMembers::Of(car)->CheckReset(car->GetComponent<CarInfo>());
  return true;
}
