#include "gameplay/car/DetachablePart.h"

#include <algorithm>

#include "platform/vehicle/VehicleSettings.h"

using namespace dm;

ConfigurableJoint* DetachablePart::Joint() {
  return GetComponent<ConfigurableJoint>();
}

Rigidbody* DetachablePart::Rigid() {
  return GetComponent<Rigidbody>();
}

void DetachablePart::OnStart() {
  // A hit before the first frame (a wreck in the frame the car was made) prepared it already.
  if (prepared_) return;
  Transform* t = transform();
  orgLocalPosition = t->localPosition();
  orgLocalRotation = t->localRotation();
  orgParent = t->parent() ? t->parent()->gameObject() : nullptr;
  orgStrength = strength;
  orgTorque_ = addTorqueAfterLoose;
  if (!COM)
    if (Transform* c = t->Find("COM")) COM = c->gameObject();
  if (!partCollider) partCollider = GetComponentInChildren<Collider>(true);
  // While attached the part rides on the car's own body collider.
  if (Collider* c = partCollider.get()) c->SetEnabled(false);
  GetJointProperties();
  prepared_ = true;
}

void DetachablePart::GetJointProperties() {
  std::vector<ConfigurableJoint*> found = GetComponentsInChildren<ConfigurableJoint>(true);
  // A joint of the part's own (a loose part's) is not the template's.
  std::erase_if(found, [this](ConfigurableJoint* j) { return j->gameObject() == gameObject(); });
  if (found.empty()) return;  // no template joint: the defaults (every motion free) stand
  ConfigurableJoint* tmpl = found.front();
  jointProperties = JointProperties::From(*tmpl);
  // The template's anchor is in its own object's space; the part's joint sits on the part.
  jointProperties.anchor =
      transform()->InverseTransformPoint(tmpl->transform()->TransformPoint(tmpl->anchor));
  Destroy(tmpl->gameObject());
}

void DetachablePart::OnCollision(float impulse) {
  if (!prepared_) OnStart();
  if (broken) return;
  for (const Ref<Damagable>& d : ConnectedDamagables)
    if (Damagable* piece = d.get()) piece->OnCollision(impulse);
  strength = std::max(strength - 5 * impulse, 0.0f);
  CheckJoint();
}

void DetachablePart::CheckJoint() {
  if (broken) return;
  if (isBreakable && strength <= static_cast<float>(detachPoint)) {
    if (!Joint()) AddJoint();
    if (Collider* c = partCollider.get()) c->SetEnabled(true);
    broken = true;
    if (ConfigurableJoint* j = Joint()) Destroy(j);
    transform()->SetParent(nullptr);
    disableCoroutine = StartRoutine(DisablePart(deactiveAfterSeconds));
  } else if (strength <= static_cast<float>(loosePoint)) {
    if (!Joint()) AddJoint();
    if (Collider* c = partCollider.get()) c->SetEnabled(false);
    if (ConfigurableJoint* j = Joint()) jointProperties.ApplyMotionsTo(*j);
  }
}

void DetachablePart::AddJoint() {
  const std::string& layerName = VehicleSettings::Instance().DetachablePartLayer;
  if (!layerName.empty())
    if (int layer = LayerMask::NameToLayer(layerName); layer >= 0) gameObject()->layer = layer;
  if (!COM) {
    GameObject* c = CreateObject("COM", transform());
    c->transform().SetLocalPosition(Vec3::Zero());
    COM = c;
  }
  Rigidbody* rb = Rigid();
  if (!rb) rb = gameObject()->AddComponent<Rigidbody>();
  rb->SetCenterOfMass(transform()->InverseTransformPoint(COM->transform().position()));
  if (!Joint()) {
    // The car's body: the nearest body above the part.
    Rigidbody* car = nullptr;
    for (Transform* p = transform()->parent(); p && !car; p = p->parent())
      car = p->gameObject()->GetComponent<Rigidbody>();
    auto* j = gameObject()->AddComponent<ConfigurableJoint>();
    j->SetConnectedBody(car);
    jointProperties.ApplyTo(*j);
  }
  rb->SetMass(35);
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  if (!partCollider) partCollider = GetComponentInChildren<Collider>(true);
  StartRoutine(FixInterpolation());
}

Routine DetachablePart::FixInterpolation() {
  if (Rigidbody* rb = Rigid()) {
    rb->SetInterpolation(RigidbodyInterpolation::None);
    co_await NextFixedStep();
    if (Rigidbody* again = Rigid()) again->SetInterpolation(RigidbodyInterpolation::Interpolate);
  }
}

Routine DetachablePart::DisablePart(float delay) {
  co_await WaitForSeconds(delay);
  if (Rigidbody* rb = Rigid()) Destroy(rb);
  if (orgParent) {
    // Parked where it belongs, inactive, ready for a repair.
    ResetTransform();
    gameObject()->SetActive(false);
  } else {
    gameObject()->SetActive(false);
    Destroy(gameObject());
  }
  disableCoroutine = {};
}

void DetachablePart::ResetTransform() {
  if (GameObject* p = orgParent.get()) transform()->SetParent(&p->transform(), false);
  transform()->SetLocalPosition(orgLocalPosition);
  transform()->SetLocalRotation(orgLocalRotation);
}

void DetachablePart::OnUpdate() {
  if (broken || addTorqueAfterLoose == Vec3::Zero() || strength > static_cast<float>(loosePoint))
    return;
  // A part authored loose from the start has no body until its first hit.
  Rigidbody* rb = Rigid();
  if (!rb) return;
  float forward = transform()->InverseTransformDirection(rb->velocity()).z;
  rb->AddRelativeTorque(addTorqueAfterLoose * forward);
}

void DetachablePart::OnRepair() {
  // Before its first frame the part has not left its place and knows no place to go back to.
  if (!prepared_) return;
  if (disableCoroutine) {
    StopRoutine(disableCoroutine);
    disableCoroutine = {};
  }
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  if (ConfigurableJoint* j = Joint()) Destroy(j);
  if (Rigidbody* rb = Rigid()) Destroy(rb);
  ResetTransform();
  if (Collider* c = partCollider.get()) c->SetEnabled(false);
  broken = false;
  strength = orgStrength;
  // The detonation's ×10 on the loose torque belongs to that wreck, not to the part.
  addTorqueAfterLoose = orgTorque_;
  for (const Ref<Damagable>& d : ConnectedDamagables)
    if (Damagable* piece = d.get()) piece->Repair();
}

bool DetachablePart::NeedsRepair() const {
  return broken || strength < orgStrength || !gameObject()->activeSelf() ||
         GetComponent<ConfigurableJoint>() || GetComponent<Rigidbody>();
}

Vec3 DetachablePart::DamagePoint() const {
  if (GameObject* c = COM.get()) return c->transform().position();
  return transform()->position();
}
