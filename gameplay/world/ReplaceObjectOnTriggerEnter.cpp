/*
 * The first car to enter hides the intact prop and puts a pooled broken copy in its place; the
 * player's car also earns the reward. The sound and the trigger's own removal are optional, and
 * triggered is never cleared here, so the swap happens once.
 */
#include "gameplay/world/ReplaceObjectOnTriggerEnter.h"

#include "gameplay/car/CarHealth.h"
#include "gameplay/scoring/ScoreCounter.h"
#include "platform/pool.h"
#include "platform/vehicle.h"

using namespace dm;

void ReplaceObjectOnTriggerEnter::OnTriggerEnter(Collider* other) {
  Rigidbody* body = other ? other->attachedRigidbody() : nullptr;
  VehicleController* car = body ? body->GetComponent<VehicleController>() : nullptr;
  if (triggered || !car) return;
  triggered = true;
  GameObject* intact = ObjectToReplace.get();
  if (intact) intact->SetActive(false);
  if (ReplacemntObject) {
    Vec3 pos = intact ? intact->transform().position() : transform()->position();
    Quat rot = intact ? intact->transform().rotation() : transform()->rotation();
    GameObject* broken = Pool::Spawn(*ReplacemntObject, pos, rot, transform());
    // The local pose set here replaces the one given at spawn, so the copy's final place is
    // relative to this trigger.
    broken->transform().SetLocalPosition(offsetAfterReplace);
    broken->transform().SetLocalRotation(Quat::Identity());
    if (PoolAfterUse) Pool::Return(broken, DestroyTimer);
  }
  if (CarHealth::IsPlayerCar(car))
    if (auto* scorer = car->GetComponent<ScoreCounter>()) scorer->CrashObject(reward);
  if (PlaySoundOnHit)
    if (AudioSource* s = HitSound.get()) s->Play();
  if (DestroyAfter) Destroy(gameObject(), DestroyTimer);
}
