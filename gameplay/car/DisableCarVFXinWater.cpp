/*
 * Both trigger events run through one Apply: bodies_ turns the collider into a body, and the car
 * on that body gets its effects and wheels switched one way on entry and back on exit; other
 * bodies are ignored.
 */
#include "gameplay/car/DisableCarVFXinWater.h"

#include "gameplay/car/CarDeadVFX.h"
#include "platform/vehicle.h"

using namespace dm;

void DisableCarVFXinWater::OnTriggerEnter(Collider* other) {
  Apply(bodies_.Enter(other), true);
}

void DisableCarVFXinWater::OnTriggerExit(Collider* other) {
  Apply(bodies_.Exit(other), false);
}

void DisableCarVFXinWater::Apply(Rigidbody* rb, bool inWater) {
  VehicleController* car = rb ? rb->GetComponent<VehicleController>() : nullptr;
  if (!car) return;
  if (deactivateCarVFX)
    if (CarDeadVFX* vfx = car->GetComponentInChildren<CarDeadVFX>(true)) vfx->CarInWater(inWater);
  for (const Ref<WheelCollider>& ref : car->allWheelColliders)
    if (WheelCollider* w = ref.get()) {
      w->carInWater = inWater;
      w->drawSkid = !inWater;
    }
}
