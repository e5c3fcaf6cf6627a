// The tyre's grip curve.
#include "platform/vehicle/WheelFrictionCurve.h"

#include <cmath>

namespace dm {

float WheelFrictionCurve::Evaluate(float slip) const {
  slip = std::fabs(slip);
  float v;
  if (slip <= extremumSlip)
    v = extremumSlip > 0 ? extremumValue * slip / extremumSlip : extremumValue;
  else if (slip < asymptoteSlip)
    v = extremumValue +
        (asymptoteValue - extremumValue) * (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
  else
    v = asymptoteValue;
  return v * stiffness;
}

}  // namespace dm
