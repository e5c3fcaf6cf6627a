// A speed-line strip: every physics step a car spends on it is pushed along the strip's forward
// axis, by `force` × the car's mass in metres per second (0.001 adds 1.5 m/s a step to a car of
// 1500 kg). The first time the player's car touches a strip the listeners hear of it.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

class SpeedLine : public dm::Component {
 public:
  float force = 0.001f;
  bool playerTouched = false;
  // Raised the first time the player's car touches this strip.
  static dm::Event<> OnSpeedLineTouched;

  void OnFixedStep() override;
  void OnTriggerEnter(dm::Collider* other) override { Push(other); }
  void OnTriggerStay(dm::Collider* other) override { Push(other); }

 private:
  void Push(dm::Collider* other);
  // The cars already pushed in this step: a car reaches the strip with each of its colliders,
  // but is pushed once a step.
  std::vector<dm::Ref<dm::VehicleController>> pushed_;
};
