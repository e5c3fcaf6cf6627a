// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include "platform/physics.h"

namespace dm {

// The settings of a configurable joint, kept apart from any joint: a body part copies its
// template's joint into one and builds the same joint again when it comes loose.
struct JointProperties {
  Vec3 anchor;
  JointMotion xMotion = JointMotion::Free, yMotion = JointMotion::Free, zMotion = JointMotion::Free;
  JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
              angularZMotion = JointMotion::Free;
  float linearLimit = 0;
  float lowAngularXLimit = 0, highAngularXLimit = 0;
  float angularYLimit = 0, angularZLimit = 0;
  float breakForce = Physics::kInfinity, breakTorque = Physics::kInfinity;

  static JointProperties From(const ConfigurableJoint& j);
  // Every setting, then the joint is rebuilt (Apply).
  void ApplyTo(ConfigurableJoint& j) const;
  // Only the three linear and three angular motions, then Apply.
  void ApplyMotionsTo(ConfigurableJoint& j) const;
};

}  // namespace dm
