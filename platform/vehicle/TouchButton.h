// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

namespace dm {

// A touch button the UI presses and releases.
struct TouchButton {
  bool pressed = false;
  float input = 0;  // eased 0..1 while pressed
};

}  // namespace dm
