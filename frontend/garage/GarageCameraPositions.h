// Inside every car template: the car's showroom viewpoints and the parts the garage's previews
// move (hood, front wheels, exhausts). Inert in a match.
#pragma once

#include <array>
#include <vector>

#include "platform/engine.h"
#include "platform/vehicle.h"

class GarageCameraPositions : public dm::Component {
 public:
  std::vector<dm::Ref<dm::GameObject>> camStats;       // engine, brake, durability, nitro
  std::vector<dm::Ref<dm::GameObject>> camCustomizes;  // rims, camber, suspension
  dm::Ref<dm::GameObject> hood;
  float hoodAngle = -45;
  dm::Quat defaultHoodRotation;
  std::array<dm::Ref<dm::GameObject>, 2> wheels;  // front left, front right
  float wheelAngle = -30;
  std::array<dm::Quat, 2> defaultWheelsRotations;
  std::vector<dm::Ref<dm::VehicleExhaust>> exhausts;

  // The car's exhaust effects, found on first use and kept.
  const std::vector<dm::Ref<dm::VehicleExhaust>>& GetExhausts();

  void OnStart() override;

 private:
  // The copy these positions belong to: the previews move the parts of the car on show.
  dm::VehicleController* OwnCar() const;
};
