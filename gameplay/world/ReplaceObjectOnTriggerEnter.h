// A prop swapped for its broken version the first time a car drives through it.
#pragma once

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"

class ReplaceObjectOnTriggerEnter : public dm::Component {
 public:
  dm::Ref<dm::GameObject> ObjectToReplace;  // the intact prop
  dm::TemplateRef ReplacemntObject;         // the broken prop
  dm::Vec3 offsetAfterReplace;              // the broken copy's local position
  bool DestroyAfter = false;                // remove this trigger afterwards
  float DestroyTimer = 3;
  bool triggered = false;
  float reward = 10;
  bool PlaySoundOnHit = false;
  dm::Ref<dm::AudioSource> HitSound;
  bool PoolAfterUse = true;  // hand the broken copy back to the pool after DestroyTimer

  void OnTriggerEnter(dm::Collider* other) override;
};
