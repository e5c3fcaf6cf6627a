// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <string>
#include <vector>

#include "platform/vehicle/BehaviourPreset.h"
#include "platform/vehicle/VehicleMixer.h"

namespace dm {

enum class SpeedUnit { KMH = 0, MPH = 1 };

enum class MobileController { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };

struct VehicleSettings {
  SpeedUnit units = SpeedUnit::KMH;
  MobileController mobileController = MobileController::TouchScreen;
  bool mobileControllerEnabled = false;
  float gyroSensitivity = 2.5f;
  bool dontUseSkidmarks = false;
  bool dontUseAnyParticleEffects = false;
  VehicleMixer audioMixer;
  std::string DetachablePartLayer = "DetachablePart";
  int behaviorSelectedIndex = 0;
  std::vector<BehaviourPreset> behaviorTypes;
  // The interchangeable wheels: template paths of rim choices.
  std::vector<std::string> wheels;
  // Keys of the keyboard controls.
  std::string throttleKey = "w", brakeKey = "s", leftKey = "a", rightKey = "d",
              handbrakeKey = "space", boostKey = "left shift";

  // The current engine's settings: every new Engine starts with the defaults.
  static VehicleSettings& Instance();
  // Back to the defaults.
  static void Reset();
};

}  // namespace dm
