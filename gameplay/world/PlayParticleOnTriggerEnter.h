// A spot that plays an effect when a car crosses it, at most once every TriggerTimer seconds.
#pragma once

#include "platform/engine.h"
#include "platform/physics.h"

class PlayParticleOnTriggerEnter : public dm::Component {
 public:
  bool particleOnTriggerEnterPos = false;  // at the entering collider instead of at the spot
  dm::Vec3 particleOffset;
  float particleSizeOverride = 1;
  bool rotateOnTriggerEnter = false;
  bool parentParticleToSpawner = true;
  float TriggerTimer = 5;
  dm::TemplateRef particlePrefab;
  bool triggered = false;
  float time = 0;
  bool rotated = false;

  void OnStart() override;
  void OnTriggerEnter(dm::Collider* other) override;
};
