// A body part that hangs on the car (hood, trunk, door, bumper) and comes off under damage:
// attached → loose on a joint → detached (a free body for a few seconds) → parked inactive at its
// place on the car, or destroyed when it had no place. A repair brings it back from any state.
#pragma once

#include <vector>

#include "gameplay/car/Damagable.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

enum class DetachablePartType { Hood = 0, Trunk = 1, Door = 2, Bumper_F = 3, Bumper_R = 4 };

class DetachablePart : public dm::DamageReceiver {
 public:
  // The joint that holds the loose part to the car, and the part's own body once it is loose;
  // found on the part when first asked for (null while it has none).
  dm::ConfigurableJoint* Joint();
  dm::Rigidbody* Rigid();

  // Motions and limits of the template's joint, taken on the first frame.
  dm::JointProperties jointProperties;
  // The part's centre of mass (a child named "COM", made at the part's origin when missing);
  // the kit's part damage measures the contact's distance from it.
  dm::Ref<dm::GameObject> COM;
  dm::Ref<dm::Collider> partCollider;
  DetachablePartType partType = DetachablePartType::Hood;
  float strength = 100;
  float orgStrength = 100;
  float OrgStrength() const { return orgStrength; }
  void SetOrgStrength(float v) { orgStrength = v; }
  bool isBreakable = true;
  bool broken = false;
  int loosePoint = 50;
  int detachPoint = 0;
  float deactiveAfterSeconds = 5;
  // Torque factor on a loose part while the car moves (the detonation multiplies it by 10, a
  // repair brings back the template's value).
  dm::Vec3 addTorqueAfterLoose;
  std::vector<dm::Ref<Damagable>> ConnectedDamagables;
  dm::Vec3 orgLocalPosition;
  dm::Quat orgLocalRotation;
  dm::Ref<dm::GameObject> orgParent;
  dm::RoutineHandle disableCoroutine;

  // The part's hit: its linked pieces first, then its own strength (5 per unit of impulse).
  void OnCollision(float impulse) override;
  // One step of the kit's repair (called every repair frame until none needs more).
  void OnRepair() override;
  bool NeedsRepair() const override;
  // Where the kit measures the distance of a contact from: the COM point.
  dm::Vec3 DamagePoint() const override;

  void CheckJoint();
  void AddJoint();
  void ResetTransform();
  void GetJointProperties();

  // States a test can read.
  bool IsLoose() const { return !broken && strength <= static_cast<float>(loosePoint); }
  // The loose torque's factor as the template had it (the repair restores it).
  dm::Vec3 orgTorqueAfterLoose() const { return orgTorque_; }

  void OnStart() override;
  void OnUpdate() override;

 private:
  dm::Routine DisablePart(float delay);
  dm::Routine FixInterpolation();
  bool prepared_ = false;
  dm::Vec3 orgTorque_;
};
