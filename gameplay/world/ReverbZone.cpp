/*
 * Collects its child volumes and sets a sound's preset by asking whether one of them still holds
 * it.
 */
#include "gameplay/world/ReverbZone.h"

#include "gameplay/world/ReverbTrigger.h"

using namespace dm;

void ReverbZone::OnCreate() {
  for (ReverbTrigger* t : GetComponentsInChildren<ReverbTrigger>(true)) {
    colliders.push_back(t);
    t->zone = this;
  }
}

void ReverbZone::UpdateCar(VehicleAudio* sound) {
  if (!sound) return;
  bool inside = false;
  // With two overlapping volumes, leaving one keeps the enter preset.
  for (auto& ref : colliders)
    if (ReverbTrigger* t = ref.get(); t && t->IsCarInsideReverbTrigger(sound)) {
      inside = true;
      break;
    }
  sound->reverbPreset = inside ? reberbPresetOnEnter : reberbPresetOnExit;
}
