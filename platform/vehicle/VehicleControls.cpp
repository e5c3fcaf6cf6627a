// The player's controls: keyboard, touch buttons, tilt, steering wheel and joystick.
#include "platform/vehicle/VehicleControls.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/vehicle/VehicleSettings.h"

namespace dm {

// The controls belong to one engine's run: every new engine starts with nothing pressed.
VehicleControls& VehicleControls::Instance() {
  // Built on the first call and kept in place afterwards.
  static VehicleControls c;
  // A static initialiser runs once, so the reset is registered a single time however often
  // Instance() is called.
  static const bool registered = (RegisterEngineReset(&VehicleControls::Reset), true);
  (void)registered;
  return c;
}
void VehicleControls::Reset() {
  // Assigns over the same object, so references already handed out stay valid and see the cleared
  // state.
  Instance() = VehicleControls();
}

VehicleInputs VehicleControls::Current(float dt) {
  auto& s = VehicleSettings::Instance();
  VehicleInputs in;
  auto key = [](const std::string& k) { return Input::GetKey(k); };
  // Keys are all or nothing and are not eased; left and right held together cancel to 0.
  in.throttle = key(s.throttleKey) || key("up") ? 1.0f : 0.0f;
  in.brake = key(s.brakeKey) || key("down") ? 1.0f : 0.0f;
  in.steer = (key(s.rightKey) || key("right") ? 1.0f : 0.0f) -
             (key(s.leftKey) || key("left") ? 1.0f : 0.0f);
  in.handbrake = key(s.handbrakeKey) ? 1.0f : 0.0f;
  in.boost = key(s.boostKey) ? 1.0f : 0.0f;
  // Touch buttons ease in and out so taps don't jerk the car.
  for (TouchButton* b : {&gas, &brake, &left, &right, &handbrake, &nitro})
    b->input = mathf::MoveTowards(b->input, b->pressed ? 1.0f : 0.0f, dt * 8);
  // The buttons are eased before this return, so one let go still falls back to zero while mobile
  // controls are off.
  if (!s.mobileControllerEnabled) return in;
  // The larger value wins, so keys and touch work side by side. Handbrake and nitro buttons count
  // in every layout.
  in.handbrake = std::max(in.handbrake, handbrake.input);
  in.boost = std::max(in.boost, nitro.input);
  float steer = 0;
  switch (s.mobileController) {
    case MobileController::TouchScreen:
      in.throttle = std::max(in.throttle, gas.input);
      in.brake = std::max(in.brake, brake.input);
      steer = right.input - left.input;
      break;
    case MobileController::Gyro:
      in.throttle = std::max(in.throttle, gas.input);
      in.brake = std::max(in.brake, brake.input);
      steer = Input::acceleration().x * s.gyroSensitivity;
      break;
    case MobileController::SteeringWheel:
      in.throttle = std::max(in.throttle, gas.input);
      in.brake = std::max(in.brake, brake.input);
      // Half the wheel's travel, 135 of 270 degrees, gives 0.5; a zero maximum gives no steer
      // instead of a division by zero.
      steer = steeringWheelMaxAngle > 0 ? steeringWheelAngle / steeringWheelMaxAngle : 0;
      break;
    case MobileController::Joystick:
      // One axis serves both pedals: the upper half is gas, the lower half brake.
      in.throttle = std::max(in.throttle, std::max(joystick.y, 0.0f));
      in.brake = std::max(in.brake, std::max(-joystick.y, 0.0f));
      steer = joystick.x;
      break;
  }
  // The stronger side steers: a stick at -0.6 loses to a held right key at 1. The clamp catches
  // tilt or wheel values beyond full lock, and non-finite ones are dropped.
  if (std::isfinite(steer) && std::fabs(steer) > std::fabs(in.steer))
    in.steer = std::clamp(steer, -1.0f, 1.0f);
  return in;
}

}  // namespace dm
