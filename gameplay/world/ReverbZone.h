// A place that sounds different (a tunnel, a pipe): while a car is inside any of the zone's
// volumes its engine is heard with the enter preset, and with the exit preset once it has left
// them all.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

class ReverbTrigger;

class ReverbZone : public dm::Component {
 public:
  dm::AudioReverbPreset reberbPresetOnEnter = dm::AudioReverbPreset::SewerPipe;
  dm::AudioReverbPreset reberbPresetOnExit = dm::AudioReverbPreset::City;
  std::vector<dm::Ref<ReverbTrigger>> colliders;

  void UpdateCar(dm::VehicleAudio* sound);

  void OnCreate() override;
};
