// One volume of a reverb zone: the engine sounds of the cars inside it.
#pragma once

#include <vector>

#include "gameplay/world/BodiesInside.h"
#include "platform/audio.h"
#include "platform/engine.h"

class ReverbZone;

class ReverbTrigger : public dm::Component {
 public:
  std::vector<dm::Ref<dm::VehicleAudio>> cars;
  dm::Ref<ReverbZone> zone;

  bool IsCarInsideReverbTrigger(dm::VehicleAudio* sound) const;

  void OnCreate() override;
  void OnTriggerEnter(dm::Collider* other) override;
  void OnTriggerExit(dm::Collider* other) override;

 private:
  BodiesInside bodies_;
};
