// The surface of water: a car in it has its smoke, fire and explosion switched off (and kept
// off), and its wheels throw spray and leave no skid marks.
#pragma once

#include "gameplay/world/BodiesInside.h"
#include "platform/engine.h"

class DisableCarVFXinWater : public dm::Component {
 public:
  bool deactivateCarVFX = true;

  void OnTriggerEnter(dm::Collider* other) override;
  void OnTriggerExit(dm::Collider* other) override;

 private:
  void Apply(dm::Rigidbody* rb, bool inWater);
  BodiesInside bodies_;
};
