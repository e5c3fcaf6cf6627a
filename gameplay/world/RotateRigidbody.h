// A body that turns at a constant rate (a turntable, a windmill): kinematic, so it pushes cars
// and is never pushed.
#pragma once

#include "platform/engine.h"
#include "platform/physics.h"

class RotateRigidbody : public dm::Component {
 public:
  dm::Ref<dm::Rigidbody> rb;
  dm::Vec3 m_EulerAngleVelocity;  // degrees per second, in its own axes

  void OnCreate() override;
  void OnFixedStep() override;
};
