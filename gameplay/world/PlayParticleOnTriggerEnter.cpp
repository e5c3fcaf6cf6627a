/*
 * A car entering the trigger may first turn the spot, once, then disarms it until the rearm delay
 * ends and spawns a pooled effect. The effect is scaled from the size remembered for that copy,
 * and goes back to the pool after the same delay.
 */
#include "gameplay/world/PlayParticleOnTriggerEnter.h"

#include "platform/pool.h"
#include "platform/vehicle.h"

using namespace dm;

Vec3 PlayParticleOnTriggerEnter::BaseScale(GameObject* fx) {
  for (auto& [copy, scale] : baseScales_)
    if (copy.get() == fx) return scale;
  // The scale must be read here, before the caller changes it; later uses of the same copy return
  // the stored value.
  baseScales_.emplace_back(fx, fx->transform().localScale());
  return baseScales_.back().second;
}

void PlayParticleOnTriggerEnter::OnStart() {
  if (auto* c = GetComponent<Collider>()) c->SetTrigger(true);
}

void PlayParticleOnTriggerEnter::OnTriggerEnter(Collider* other) {
  Rigidbody* body = other ? other->attachedRigidbody() : nullptr;
  if (triggered || !body || !body->GetComponent<VehicleController>()) return;
  Transform* t = transform();
  if (rotateOnTriggerEnter && !rotated) {
    // Turns once towards the first car, as the authored spot asks.
    Vec3 towards = (other->gameObject()->transform().position() - t->position()).Normalized() *
                   Random::Range(0.0f, 180.0f);
    Vec3 from = t->position();
    if (towards.Length() > 1e-6f && from.Length() > 1e-6f)
      t->SetRotation(t->rotation() * Quat::FromToRotation(from, towards));
    rotated = true;
  }
  triggered = true;
  Invoke("Rearm", TriggerTimer, [this] { triggered = false; });
  if (!particlePrefab) return;
  Vec3 at = particleOnTriggerEnterPos ? other->gameObject()->transform().position() : t->position();
  GameObject* fx = Pool::Spawn(*particlePrefab, at + particleOffset, Quat::Identity(),
                               parentParticleToSpawner ? t : nullptr);
  // With a remembered scale of 2 and an override of 1.5, each use gives 3, not 3 and then 4.5.
  fx->transform().SetLocalScale(BaseScale(fx) * particleSizeOverride);
  Pool::Return(fx, TriggerTimer);
}
