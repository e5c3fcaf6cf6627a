#include "gameplay/car/DetachablePart.h"

using namespace dm;

ConfigurableJoint* DetachablePart::Joint() {
  return GetComponent<ConfigurableJoint>();
}
Rigidbody* DetachablePart::Rigid() {
  return GetComponent<Rigidbody>();
}
void DetachablePart::OnCollision(float) {}
void DetachablePart::OnRepair() {}
bool DetachablePart::NeedsRepair() const {
  return false;
}
Vec3 DetachablePart::DamagePoint() const {
  if (GameObject* c = COM.get()) return c->transform().position();
  return transform()->position();
}
void DetachablePart::CheckJoint() {}
void DetachablePart::AddJoint() {}
void DetachablePart::ResetTransform() {}
void DetachablePart::GetJointProperties() {}
void DetachablePart::OnStart() {}
void DetachablePart::OnUpdate() {}
Routine DetachablePart::DisablePart(float) {
  co_return;
}
Routine DetachablePart::FixInterpolation() {
  co_return;
}
