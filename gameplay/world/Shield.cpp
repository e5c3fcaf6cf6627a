#include "gameplay/world/Shield.h"

using namespace dm;

Shield* Shield::OtherRunning() const {
  for (Shield* s : GetComponents<Shield>())
    if (s != this && s->running_) return s;
  return nullptr;
}

void Shield::OnStart() {
  myController = GetComponent<VehicleController>();
  VehicleController* car = myController.get();
  if (!car) return;
  // Reading the switch while an earlier shield holds it off would keep it off for good.
  Shield* earlier = OtherRunning();
  _wasDamageable = earlier ? earlier->_wasDamageable : car->useDamage;
  car->useDamage = false;
  running_ = true;
}

void Shield::OnUpdate() {
  timer -= Time::deltaTime();
  if (timer > 0) return;
  running_ = false;
  // Only the last shield to end gives the car its collision damage back.
  if (VehicleController* car = myController.get(); car && !OtherRunning())
    car->useDamage = _wasDamageable;
  if (GameObject* visual = shieldGO.get()) Destroy(visual);
  Destroy(this);
}
