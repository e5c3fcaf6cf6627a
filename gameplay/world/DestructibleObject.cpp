#include "gameplay/world/DestructibleObject.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "gameplay/world/KruppSaw.h"
#include "gameplay/world/TimedDeactivation.h"
#include "platform/tween.h"
#include "platform/vehicle.h"

using namespace dm;

void DestructibleObject::OnCreate() {
  rb = GetComponent<Rigidbody>();
  cols.clear();
  for (Collider* c : GetComponents<Collider>()) cols.emplace_back(c);
  if (Rigidbody* body = rb.get()) {
    body->SetKinematic(true);
    body->Sleep();
  }
  SetTriggers(true);
  dircectionMultiplier = 12;
  torqueMultiplier = 12;
}

void DestructibleObject::DrawSpin() {
  // Drawn when the prop is first knocked loose, not when the map is built: every prop of a map
  // drawing at start-up would shift each draw after it (the bots' cars, the bonus targets)
  // whenever a prop is added to a map or moved.
  throwUpForceRotation = {static_cast<float>(Random::Range(0, 360)),
                          static_cast<float>(Random::Range(0, 360)),
                          static_cast<float>(Random::Range(0, 360))};
}

void DestructibleObject::SetTriggers(bool trigger) {
  for (const Ref<Collider>& c : cols)
    if (Collider* col = c.get()) col->SetTrigger(trigger);
}

void DestructibleObject::OnTriggerEnter(Collider* other) {
  if (isWaked || !other) return;
  Rigidbody* body = other->attachedRigidbody();
  if (!body) return;
  auto* prop = body->GetComponent<DestructibleObject>();
  if (body->GetComponent<VehicleController>() || (prop && prop->isWaked) ||
      body->GetComponent<KruppSaw>())
    Wake();
}

void DestructibleObject::Wake() {
  if (isWaked) return;
  isWaked = true;
  DrawSpin();
  // Solid at once, it would push the car that woke it out of itself in this very step.
  Invoke("AcivateColliders", kSolidAfter, [this] { SetTriggers(false); });
  if (Rigidbody* body = rb.get()) {
    body->SetKinematic(false);
    body->WakeUp();
    if (doThrowUp) {
      body->AddForce(throwUpForceDirection * dircectionMultiplier, ForceMode::VelocityChange);
      body->AddTorque(throwUpForceRotation * torqueMultiplier, ForceMode::VelocityChange);
    }
  }
  if (PlaySoundOnHit)
    if (AudioSource* s = HitSound.get()) s->Play();
}

void DestructibleObject::OnCollisionEnter(const Collision& c) {
  if (isDestructed || !c.rigidbody) return;
  if (auto* car = c.rigidbody->GetComponent<VehicleController>()) {
    isDestructed = true;
    Disappear();
    if (CarHealth::IsPlayerCar(car))
      if (auto* scorer = car->GetComponent<ScoreCounter>()) scorer->CrashObject(reward);
  }
  if (auto* prop = c.rigidbody->GetComponent<DestructibleObject>(); prop && prop->isDestructed)
    Disappear();
}

void DestructibleObject::Disappear() {
  if (disableComponent) return;
  auto* off = gameObject()->AddComponent<TimedDeactivation>();
  disableComponent = off;
  off->Begin(kGoneAfter);
  Invoke("Sink", kSinkAfter, [this] {
    float y = transform()->position().y;
    if (Rigidbody* body = rb.get()) {
      y = body->position().y;
      Destroy(body);
    }
    Tween::MoveAxis(transform(), Axis::Y, y - kSinkDepth, kSinkTime, Space::World);
    for (const Ref<Collider>& c : cols)
      if (Collider* col = c.get()) col->SetEnabled(false);
    if (SphereCollider* s = sphere.get()) s->SetEnabled(false);
  });
}
