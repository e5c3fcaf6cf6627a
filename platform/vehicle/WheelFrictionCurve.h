// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

namespace dm {

// Grip against slip: rises to extremumValue at extremumSlip, falls to asymptoteValue at
// asymptoteSlip and stays there; scaled by stiffness.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f, extremumValue = 1.0f;
  float asymptoteSlip = 0.8f, asymptoteValue = 0.6f;
  float stiffness = 1.0f;
  float Evaluate(float slip) const;
};

}  // namespace dm
