// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include "platform/math.h"
#include "platform/vehicle/TouchButton.h"
#include "platform/vehicle/VehicleInputs.h"

namespace dm {

// The player's controls: touch buttons, tilt, steering wheel, joystick and the keyboard. The
// UI sets the pressed flags; the controller reads Current() each step.
class VehicleControls {
 public:
  TouchButton gas, brake, left, right, handbrake, nitro;
  float steeringWheelAngle = 0;  // degrees, the wheel turns ±steeringWheelMaxAngle
  float steeringWheelMaxAngle = 270;
  Vec2 joystick;  // x steer, y gas (+) or brake (-), each -1..1

  // The current engine's controls: every new Engine starts with nothing pressed.
  static VehicleControls& Instance();
  static void Reset();
  // Combines everything for this frame by the settings' mobile controller layout.
  VehicleInputs Current(float dt);
};

}  // namespace dm
