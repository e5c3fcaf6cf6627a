/*
 * A car's contact leads to Detonate, which marks the barrel spent, strips its body and collider,
 * swaps the intact visual for the effect, then walks the colliders within the blast radius to hurt
 * and push cars. A delayed call removes the object at the end. Detonate can also be called
 * directly; no crash reward is paid then, because the collision handler gives it.
 */
#include "gameplay/world/ExplodeBarrel.h"

#include <algorithm>
#include <vector>

#include "gameplay/car/CarHealth.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "platform/network.h"
#include "platform/vehicle.h"
#include "state/GameConstants.h"
#include "state/SessionData.h"

using namespace dm;

dm::Event<ExplodeBarrel*> ExplodeBarrel::OnBarrelExploded;

namespace {
void ForgetListeners() {
  ExplodeBarrel::OnBarrelExploded.Clear();
}
// A new engine starts with nobody listening to the last run's barrels.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);

bool Online() {
  return SessionData::Exists() && SessionData::Instance()->MultiplayerMode;
}
}  // namespace

void ExplodeBarrel::OnCreate() {
  rb = GetComponent<Rigidbody>();
  _collider = GetComponent<Collider>();
  if (!Online())
    if (auto* view = GetComponent<NetworkView>()) Destroy(view);
}

void ExplodeBarrel::OnCollisionEnter(const Collision& c) {
  if (exploded_ || !c.gameObject) return;
  VehicleController* car = c.gameObject->GetComponent<VehicleController>();
  if (!car) return;
  Detonate();
  if (CarHealth::IsPlayerCar(car))
    if (auto* scorer = car->GetComponent<ScoreCounter>()) scorer->CrashObject(crashReward);
}

void ExplodeBarrel::Detonate() {
  if (exploded_) return;
  exploded_ = true;
  if (Rigidbody* body = rb.get()) Destroy(body);
  if (Collider* col = _collider.get()) Destroy(col);
  if (GameObject* b = Barrel.get()) b->SetActive(false);
  if (GameObject* fx = ExplosionEffect.get()) fx->SetActive(true);

  const Vec3 centre = transform()->position();
  // A car is hurt through each of its colliders in the blast (its health takes the first hit
  // only) but thrown once: one push per collider would throw a car of many parts further.
  std::vector<Rigidbody*> thrown;
  for (Collider* col : Physics::OverlapSphere(centre, kBlastRadius)) {
    if (col == _collider.get()) continue;
    GameObject* go = col->gameObject();
    // Tested before the health lookup, because that lookup climbs the parents and would let a
    // sensor pass the blast on to its car.
    if (go->name == kDetectorName) continue;
    if (auto* health = go->GetComponentInParent<CarHealth>()) {
      health->DamageCar(GameConstants::BarrelExplosionDamage, nullptr);
      if (CarHealth::IsPlayerCar(health->GetComponent<VehicleController>()))
        OnBarrelExploded.Invoke(this);
    }
    // Trigger colliders have already counted for damage above; only solid ones can lead to a push.
    if (col->isTrigger()) continue;
    auto* body = go->GetComponentInParent<Rigidbody>();
    if (!body || !body->GetComponent<VehicleController>()) continue;
    if (std::find(thrown.begin(), thrown.end(), body) != thrown.end()) continue;
    thrown.push_back(body);
    // As a velocity change the push ignores mass, so a heavy car is thrown as hard as a light one.
    body->AddExplosionForce(kPushForce, centre, kBlastRadius, kPushUpwards,
                            ForceMode::VelocityChange);
  }

  // Online only the master client removes the barrel, through the network; the other clients do
  // nothing here.
  Invoke("Remove", kRemoveAfter, [this] {
    if (!Online())
      Destroy(gameObject());
    else if (Network::IsMasterClient())
      Network::Destroy(gameObject());
  });
}
