/*
 * A car's contact disarms the spot, starts the rearm delay and, if a prefab is set, plays a pooled
 * effect.
 */
#include "gameplay/world/PlayParticleOnCollision.h"

#include "platform/pool.h"
#include "platform/vehicle.h"

using namespace dm;

void PlayParticleOnCollision::OnCollisionEnter(const Collision& c) {
  if (triggered || !c.rigidbody || !c.rigidbody->GetComponent<VehicleController>()) return;
  triggered = true;
  Invoke("Rearm", TriggerTimer, [this] { triggered = false; });
  if (!particlePrefab) return;
  GameObject* fx =
      Pool::Spawn(*particlePrefab, transform()->position() + particleOffset, Quat::Identity());
  // Set outright rather than multiplied, so the scale a reused copy was left with does not matter.
  fx->transform().SetLocalScale(Vec3::One() * particleSizeOverride);
  Pool::Return(fx, TriggerTimer);
}
