/*
 * New and continuing contacts both end in Touch, which damages a car and starts the cooldown that
 * OnUpdate counts down.
 */
#include "gameplay/world/KruppSaw.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/world/ArenaMachines.h"
#include "platform/vehicle.h"

using namespace dm;

dm::Event<> KruppSaw::OnKrupp;

namespace {
void ForgetListeners() {
  KruppSaw::OnKrupp.Clear();
}
// A new engine starts with nobody listening to the last run's excavators.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);

bool IsPlayerCar(const CarHealth* h) {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  return h && vsm && vsm->activePlayerVehicle.get() == h->GetComponent<VehicleController>();
}
}  // namespace

void KruppSaw::OnUpdate() {
  timer -= Time::deltaTime();
}

void KruppSaw::Touch(const Collision& c) {
  if (timer > 0) return;
  // The cooldown starts only once a damageable car is found, so other contacts do not use it up.
  // At the defaults, steady contact deals 5 about every 0.5 s.
  CarHealth* h = DamageableCar(c.collider);
  if (!h) return;
  h->DamageCar(damage, nullptr);
  timer = damageTimer;
  if (IsPlayerCar(h)) OnKrupp.Invoke();
}
