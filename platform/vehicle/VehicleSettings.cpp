// The kit's settings and its handling presets.
#include "platform/vehicle/VehicleSettings.h"

#include "platform/engine.h"

namespace dm {

namespace {
VehicleSettings MakeSettings() {
  VehicleSettings s;
  BehaviourPreset simulator;
  simulator.name = "Simulator";
  simulator.steerHelperAngular = 0.05f;
  BehaviourPreset racing;
  racing.name = "Racing";
  racing.steerHelperAngular = 0.2f;
  racing.angularDragHelper = 1.0f;
  BehaviourPreset drift;
  drift.name = "Drift";
  drift.steerHelperAngular = 0.02f;
  drift.rearSideGrip = 0.75f;
  drift.handbrakeRearGrip = 0.3f;
  drift.counterSteering = true;
  s.behaviorTypes = {racing, simulator, drift};
  return s;
}
}  // namespace

// The settings belong to one engine's run: every new engine starts with the defaults.
VehicleSettings& VehicleSettings::Instance() {
  static VehicleSettings s = MakeSettings();
  static const bool registered = (RegisterEngineReset(&VehicleSettings::Reset), true);
  (void)registered;
  return s;
}
void VehicleSettings::Reset() {
  Instance() = MakeSettings();
}

}  // namespace dm
