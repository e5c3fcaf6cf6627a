// The mixer the car sounds play through.
#include "platform/vehicle/VehicleMixer.h"

#include <cmath>

namespace dm {

bool VehicleMixer::SetFloat(const std::string& key, float v) {
  auto it = floats.find(key);
  if (it == floats.end() || !std::isfinite(v)) return false;
  it->second = v;
  return true;
}
bool VehicleMixer::GetFloat(const std::string& key, float& v) const {
  auto it = floats.find(key);
  if (it == floats.end()) return false;
  v = it->second;
  return true;
}

}  // namespace dm
