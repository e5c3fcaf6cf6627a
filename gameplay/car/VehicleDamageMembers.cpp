/*
 * Turns a contact reported by the kit into a damage figure and sets off what the game attaches to
 * it. A contact passes the layer filter and the impulse rule; if anything is left, listeners,
 * camera shake, hazard lights and paint scratches follow, and the figure goes back to the kit.
 * Scratches wait until enough impulse has gathered. Contacts count for nothing until Initialize
 * has supplied the controller.
 */
#include "gameplay/car/VehicleDamageMembers.h"

#include <algorithm>

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/PaintScratches.h"
#include "gameplay/world/CameraShake.h"
#include "gameplay/world/DamageAbility.h"
#include "platform/pool.h"
#include "state/GameData.h"
#include "state/GameSettings.h"

using namespace dm;

VehicleDamageMembers* VehicleDamageMembers::Of(VehicleDamage* damage) {
  if (!damage) return nullptr;
  if (auto* m = damage->GetComponent<VehicleDamageMembers>()) return m;
  auto* m = damage->gameObject()->AddComponent<VehicleDamageMembers>();
  // Made on the car's first frame: ready for a contact before its own first frame comes.
  if (auto* car = damage->GetComponent<VehicleController>(); car && car->started())
    m->Initialize(car);
  return m;
}

void VehicleDamageMembers::OnCreate() {
  damage_ = GetComponent<VehicleDamage>();
  VehicleDamage* d = damage_.get();
  if (!d) return;
  Ref<VehicleDamageMembers> self(this);
  d->onCollision = [self](const Collision& c) { return self ? self->OnCollision(c) : 0.0f; };
  d->onRepair = [self] {
    if (self) self->RepairScratches();
  };
}

void VehicleDamageMembers::OnStart() {
  // Of may have initialised it already; a second run would roll a bot's starting impulse again.
  if (!initialized_) Initialize(GetComponent<VehicleController>());
}

void VehicleDamageMembers::Initialize(VehicleController* controller) {
  initialized_ = true;
  controller_ = controller;
  // A bot starts somewhere towards its first scratch, so bots don't all scratch on the same hit.
  if (controller && !CarHealth::IsPlayerCar(controller))
    additiveImpulse = Random::Range(0.0f, 3.0f);
  paintScript = GetComponentInChildren<PaintScratches>(true);
  if (VehicleDamage* d = damage_.get())
    d->damageFilter = static_cast<int>(GameData::GameSettings().damageFilter);
}

// An impulse of 20000 against a body of mass 1500 gives 2 * 1.5 = 3. The cap of 10 comes before
// the power-up, so xDamage can take the result beyond 10.
float VehicleDamageMembers::ContactImpulse(const Collision& c, float minimumCollisionImpulse) {
  float imp = c.impulse.Length() / 10000.0f;
  Rigidbody* other = c.collider ? c.collider->attachedRigidbody() : c.rigidbody;
  if (other) imp *= other->mass() / 1000.0f;
  // Written as a negated comparison so that NaN also ends up as 0.
  if (!(imp >= minimumCollisionImpulse)) imp = 0;
  imp = std::min(imp, 10.0f);
  if (imp > 0 && c.gameObject)
    if (auto* power = c.gameObject->GetComponent<DamageAbility>()) imp *= power->xDamage;
  return imp;
}

float VehicleDamageMembers::OnCollision(const Collision& c) {
  VehicleController* car = controller_.get();
  VehicleDamage* d = damage_.get();
  if (!car || !d || !car->useDamage || !c.gameObject) return 0;
  // damageFilter holds one bit per layer; the & 31 keeps the shift within the width of the mask.
  if (!((d->damageFilter >> (c.gameObject->layer & 31)) & 1)) return 0;
  float imp = ContactImpulse(c, d->minimumCollisionImpulse);
  // The player's car scratches at every damaging hit.
  if (CarHealth::IsPlayerCar(car)) additiveImpulse = 3;
  if (!(imp > 0)) return 0;
  // The attacker is null when the object that was hit carries no controller, as with a wall.
  OnDamageTaken.Invoke(imp, c.gameObject->GetComponent<VehicleController>());
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  if (vsm && vsm->activePlayerVehicle.get() == car)
    if (CameraShake* shake = CameraShake::Instance.get()) shake->ShakeCamera(imp);
  if (imp > 3) car->SetHazardLights(true);
  if (GameData::GraphicQuality() >= 1) {
    // A bot at 1.2 that takes hits of 1.0 and 0.9 reaches 3.1, scratches on the second and starts
    // again from 0. At graphic quality below 1 nothing gathers.
    additiveImpulse += imp;
    if (additiveImpulse >= 3) {
      ScratchCollisionDetect(c);
      additiveImpulse = 0;
    }
  }
  return imp;
}

void VehicleDamageMembers::ScratchCollisionDetect(const Collision& c) {
  VehicleDamage* d = damage_.get();
  if (PaintScratches* paint = paintScript.get(); paint && d)
    paint->ScratchCollisionDetect(c, d->damageRadius);
}

void VehicleDamageMembers::RepairScratches() {
  if (PaintScratches* paint = paintScript.get()) paint->RepairScratches();
}

void VehicleDamageMembers::DetachWheel(WheelCollider* wheel) {
  VehicleDamage* d = damage_.get();
  if (!d) return;
  GameObject* loose = d->DetachWheel(wheel);
  if (!loose) return;
  // Entries whose object is already gone are dropped first, so the list does not grow with every
  // wheel lost.
  std::erase_if(clonedWheels, [](const Ref<GameObject>& g) { return !g; });
  clonedWheels.push_back(loose);
  Pool::Return(loose, 3);
}
