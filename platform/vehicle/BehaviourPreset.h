// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <string>

namespace dm {

// A handling parameter set; VehicleSceneManager applies one to the player's car.
struct BehaviourPreset {
  std::string name;
  float steerHelperLinear = 0.1f;                   // sideways velocity removed per step, share
  float steerHelperAngular = 0.1f;                  // yaw rate pulled towards the steering, share
  float tractionHelper = 0.0f;                      // torque cut under wheel spin, share
  float angularDragHelper = 0.0f;                   // extra angular drag at speed
  float highSpeedSteerAngle = 12;                   // degrees at 120 km/h and above
  float frontSideGrip = 1.0f, rearSideGrip = 1.0f;  // sideways stiffness factors
  float handbrakeRearGrip = 0.45f;  // rear sideways stiffness while the handbrake is on
  bool counterSteering = false;
};

}  // namespace dm
