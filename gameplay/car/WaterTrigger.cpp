#include "gameplay/car/WaterTrigger.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/VehicleControllerMembers.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/MatchHud.h"
#include "gameplay/scoring/ScoreCounter.h"

using namespace dm;

namespace {
bool Wrecked(VehicleController* car) {
  CarHealth* h = car->GetComponent<CarHealth>();
  return h && h->isWrecked;
}
VehicleCamera* KitCamera() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  return vsm ? vsm->activePlayerCamera.get() : nullptr;
}
}  // namespace

void WaterTrigger::OnTriggerEnter(Collider* other) {
  Rigidbody* rb = bodies_.Enter(other);
  if (isDrowning) return;
  VehicleController* car = rb ? rb->GetComponent<VehicleController>() : nullptr;
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (!car || !vsm || vsm->activePlayerVehicle.get() != car) return;
  rb->SetDrag(9);
  isDrowning = true;
  if (VehicleCamera* cam = KitCamera()) cam->RemoveTarget();
  if (MatchHud* gui = MatchHud::Current.get()) gui->ShowHUD(false);
  car->isDynamicDrag = false;
  StartRoutine(Respawn(car));
}

void WaterTrigger::OnTriggerExit(Collider* other) {
  bodies_.Exit(other);
}

Routine WaterTrigger::Respawn(Ref<VehicleController> car) {
  co_await WaitForSeconds(1);
  // A reset cooling down from an earlier one would refuse, and the car would stay under water
  // for good (it never enters again while it is inside): the reset waits for the cooldown, as
  // long as the car is still in this water.
  while (car && !Wrecked(car.get()) && car->rigid() && bodies_.Contains(car->rigid()) &&
         (car->manualResetOnCooldown || car->rigid()->isKinematic()))
    co_await NextFixedStep();
  VehicleController* c = car.get();
  if (!c || Wrecked(c) || !c->rigid()) {
    isDrowning = false;
    co_return;
  }
  c->isDynamicDrag = true;
  c->rigid()->SetDrag(0.01f);
  isDrowning = false;
  // Refused only when the wait ended with the car already out of this water (another reset
  // took it out): then there is nothing to put back.
  VehicleControllerMembers::Of(c)->CheckReset(c->GetComponent<CarInfo>());
  if (VehicleCamera* cam = KitCamera()) cam->SetTarget(c);
  if (MatchHud* gui = MatchHud::Current.get()) {
    gui->TryShowSplash();
    gui->ShowHUD(true);
  }
  if (ScoreCounter* score = c->GetComponent<ScoreCounter>()) score->FailScore();
}
