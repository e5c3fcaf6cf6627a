// A spot that plays an effect where a car hits it, at most once every TriggerTimer seconds.
#pragma once

#include "platform/engine.h"
#include "platform/physics.h"

class PlayParticleOnCollision : public dm::Component {
 public:
  dm::Vec3 particleOffset;
  float particleSizeOverride = 1;
  float TriggerTimer = 5;  // until it fires again, and until the effect goes back to the pool
  dm::TemplateRef particlePrefab;
  bool triggered = false;
  float time = 0;

  void OnCollisionEnter(const dm::Collision& c) override;
};
