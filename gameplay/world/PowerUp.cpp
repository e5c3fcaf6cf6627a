/*
 * The shared trigger handler finds the car behind the entering collider, runs the kind's DoAction
 * on it, marks the pickup taken and hides the visual. Timed effects are components added to the
 * car, which run on after the pickup is gone; the others change the car at once.
 */
#include "gameplay/world/PowerUp.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/world/DamageAbility.h"
#include "gameplay/world/Shield.h"
#include "platform/network.h"
#include "state/SessionData.h"

using namespace dm;

namespace {
bool Online() {
  return SessionData::Exists() && SessionData::Instance()->MultiplayerMode;
}
}  // namespace

void KickCar(VehicleController* car, Vec3 axis, float force) {
  Rigidbody* rb = car ? car->rigid() : nullptr;
  if (!rb || axis.Length() < 0.00001f) return;
  // A velocity change already ignores the mass: the authored force is the kick in m/s.
  rb->AddForce(axis.Normalized() * force, ForceMode::VelocityChange);
}

void PowerUp::OnCreate() {
  // Offline nobody shares the pickup: its network view would only wait for a room.
  if (!Online())
    if (auto* view = GetComponent<NetworkView>()) Destroy(view);
}

// A car with several colliders can enter more than once; isPicked lets only the first entry give
// the effect.
void PowerUp::OnTriggerEnter(Collider* other) {
  if (isPicked || !other) return;
  Rigidbody* rb = other->attachedRigidbody();
  VehicleController* car = rb ? rb->GetComponent<VehicleController>() : nullptr;
  if (!car) return;
  DoAction(car);
  isPicked = true;
  if (GameObject* visual = myGO.get()) visual->SetActive(false);
  if (Online() && Network::IsMasterClient()) Network::Destroy(gameObject());
}

void PowerUp::ResetMe() {
  if (GameObject* visual = myGO.get()) visual->SetActive(true);
}

// Replaces the component's default of 5 s with 333 s; the multiplier is set by the component
// itself.
void PowerUpDamage::DoAction(VehicleController* who) {
  who->gameObject()->AddComponent<DamageAbility>()->timer = kSeconds;
}

void PowerUpHeal::DoAction(VehicleController* who) {
  if (auto* health = who->GetComponent<CarHealth>()) health->RepairCar();
}

// The axis follows the pickup's rotation, so a tilted pickup throws the car at that tilt.
void PowerUpJump::DoAction(VehicleController* who) {
  KickCar(who, transform()->rotation() * Vec3(0, 1, 0), force);
}

void PowerUpNitro::DoAction(VehicleController* who) {
  who->NoS = who->NoSFull;
}

// The visual is made a child of the car so that it moves with it, and is handed to the shield,
// which destroys it on ending. Without a prefab the shield still works, unseen.
void PowerUpShield::DoAction(VehicleController* who) {
  auto* shield = who->gameObject()->AddComponent<Shield>();
  if (shieldPrefab) shield->shieldGO = Instantiate(*shieldPrefab, &who->gameObject()->transform());
}

void PowerUpSpeed::DoAction(VehicleController* who) {
  KickCar(who, who->transform()->rotation() * Vec3(0, 0, 1), force);
}
