/*
 * Copies a configurable joint's settings into a plain value and writes them back onto any joint.
 * From only reads; ApplyTo writes the anchor, limits and break thresholds itself, then hands the
 * six motions to ApplyMotionsTo, which can also be called alone and ends by rebuilding the joint.
 */
#include "platform/vehicle/JointProperties.h"

namespace dm {

JointProperties JointProperties::From(const ConfigurableJoint& j) {
  JointProperties p;
  p.anchor = j.anchor;
  p.xMotion = j.xMotion;
  p.yMotion = j.yMotion;
  p.zMotion = j.zMotion;
  p.angularXMotion = j.angularXMotion;
  p.angularYMotion = j.angularYMotion;
  p.angularZMotion = j.angularZMotion;
  p.linearLimit = j.linearLimit;
  p.lowAngularXLimit = j.lowAngularXLimit;
  p.highAngularXLimit = j.highAngularXLimit;
  p.angularYLimit = j.angularYLimit;
  p.angularZLimit = j.angularZLimit;
  p.breakForce = j.breakForce;
  p.breakTorque = j.breakTorque;
  return p;
}

void JointProperties::ApplyTo(ConfigurableJoint& j) const {
  j.anchor = anchor;
  j.linearLimit = linearLimit;
  j.lowAngularXLimit = lowAngularXLimit;
  j.highAngularXLimit = highAngularXLimit;
  j.angularYLimit = angularYLimit;
  j.angularZLimit = angularZLimit;
  j.breakForce = breakForce;
  j.breakTorque = breakTorque;
  // Must stay last: the rebuild at its end has to see the limits and break values set above.
  ApplyMotionsTo(j);
}

void JointProperties::ApplyMotionsTo(ConfigurableJoint& j) const {
  j.xMotion = xMotion;
  j.yMotion = yMotion;
  j.zMotion = zMotion;
  j.angularXMotion = angularXMotion;
  j.angularYMotion = angularYMotion;
  j.angularZMotion = angularZMotion;
  j.Apply();
}

}  // namespace dm
