// A spot that plays an effect when a car crosses it, at most once every TriggerTimer seconds.
#pragma once

#include <utility>
#include <vector>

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

 private:
  // The scale each copy came with from its template: the pool hands the same copies back as
  // they were left, and multiplying what is left would grow the effect with every use.
  std::vector<std::pair<dm::Ref<dm::GameObject>, dm::Vec3>> baseScales_;
  dm::Vec3 BaseScale(dm::GameObject* fx);
};
