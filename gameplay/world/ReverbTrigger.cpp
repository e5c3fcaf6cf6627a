/*
 * Keeps the list of engine sounds inside this volume and tells the zone after each change, so that
 * the zone can choose the preset from all its volumes. Colliders go through bodies_ first, and
 * what it returns is turned into the car's engine sound.
 */
#include "gameplay/world/ReverbTrigger.h"

#include <algorithm>

#include "gameplay/world/ReverbZone.h"

using namespace dm;

namespace {
VehicleAudio* EngineSound(Rigidbody* rb) {
  return rb ? rb->GetComponentInChildren<VehicleAudio>(true) : nullptr;
}
}  // namespace

void ReverbTrigger::OnCreate() {
  cars.clear();
  zone = GetComponentInParent<ReverbZone>();
  // A zone made before its volumes learns of each one as it comes.
  if (ReverbZone* z = zone.get()) {
    // The zone may already have listed this volume in its own OnCreate, so it is added only if
    // absent.
    auto& list = z->colliders;
    if (std::none_of(list.begin(), list.end(),
                     [this](const Ref<ReverbTrigger>& t) { return t.get() == this; }))
      list.push_back(this);
  }
}

bool ReverbTrigger::IsCarInsideReverbTrigger(VehicleAudio* sound) const {
  return std::any_of(cars.begin(), cars.end(),
                     [sound](const Ref<VehicleAudio>& c) { return c.get() == sound; });
}

void ReverbTrigger::OnTriggerEnter(Collider* other) {
  VehicleAudio* sound = EngineSound(bodies_.Enter(other));
  if (!sound) return;
  if (!IsCarInsideReverbTrigger(sound)) cars.push_back(sound);
  if (ReverbZone* z = zone.get()) z->UpdateCar(sound);
}

void ReverbTrigger::OnTriggerExit(Collider* other) {
  VehicleAudio* sound = EngineSound(bodies_.Exit(other));
  if (!sound) return;
  // The sound must leave the list before UpdateCar runs, or the zone would still find it inside
  // this volume.
  std::erase_if(cars, [sound](const Ref<VehicleAudio>& c) { return c.get() == sound; });
  if (ReverbZone* z = zone.get()) z->UpdateCar(sound);
}
