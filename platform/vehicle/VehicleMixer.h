// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <map>
#include <string>

namespace dm {

// The mixer the car sounds play through; its volumes come from the effects mixer
// (platform/sound.h).
struct VehicleMixer {
  std::string name = "VehicleMixer";
  std::map<std::string, float> floats{{"volume", 0}};
  bool SetFloat(const std::string& key, float v);
  bool GetFloat(const std::string& key, float& v) const;
};

}  // namespace dm
