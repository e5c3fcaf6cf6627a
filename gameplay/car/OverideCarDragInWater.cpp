/*
 * The car's dynamic drag is switched together with the body's drag, so the fixed water value holds
 * inside; on exit each body gets 0.05, not a remembered value.
 */
#include "gameplay/car/OverideCarDragInWater.h"

#include "platform/vehicle.h"

using namespace dm;

void OverideCarDragInWater::OnTriggerEnter(Collider* other) {
  Rigidbody* rb = bodies_.Enter(other);
  if (!rb) return;
  if (VehicleController* car = rb->GetComponent<VehicleController>()) car->isDynamicDrag = false;
  rb->SetDrag(dragInWater);
}

void OverideCarDragInWater::OnTriggerExit(Collider* other) {
  Rigidbody* rb = bodies_.Exit(other);
  if (!rb) return;
  if (VehicleController* car = rb->GetComponent<VehicleController>()) car->isDynamicDrag = true;
  rb->SetDrag(0.05f);
}
