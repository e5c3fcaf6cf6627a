// Joints in the Bullet world: building their constraints, rebuilding them when a body changes,
// breaking them, and how a Joint joins and leaves the world.
#include <algorithm>
#include <cmath>

#include "platform/physics/registration.h"
#include "platform/physics/world_impl.h"

namespace dm {

using namespace physics_detail;

void PhysicsWorld::Impl::BuildJoint(JointState& j) {
  j.dirty = false;
  if (j.constraint) {
    UnplaceJoint(j);
    j.constraint.reset();
  }
  Joint* joint = j.owner;
  if (joint->broken()) return;
  Rigidbody* own = joint->GetComponent<Rigidbody>();
  if (!own || !own->state() || own->state()->world != self) {
    Log::Error("physics: joint on \"" + joint->gameObject()->name + "\" has no body on its object");
    return;
  }
  Rigidbody* other = joint->connectedBody();
  BodyState* a = own->state();
  BodyState* b =
      other && other->state() && other->state()->world == self ? other->state() : nullptr;
  j.a = a;
  j.b = b;
  // Frame in A: the anchor, relative to A's centre of mass; frame in B: the same world point.
  btTransform frameA(btQuaternion::getIdentity(),
                     ToBt(Vec3::Scale(joint->anchor, own->transform()->lossyScale()) - a->com));
  btTransform worldFrame = a->body->getWorldTransform() * frameA;
  btTransform frameB = b ? b->body->getWorldTransform().inverse() * worldFrame : worldFrame;
  auto c = b ? std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, *b->body, frameA, frameB)
             : std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, frameA);
  float lo[6], hi[6];
  joint->Limits(lo, hi);
  c->setLinearLowerLimit(btVector3(lo[0], lo[1], lo[2]));
  c->setLinearUpperLimit(btVector3(hi[0], hi[1], hi[2]));
  c->setAngularLowerLimit(btVector3(lo[3] * kDeg2Rad, lo[4] * kDeg2Rad, lo[5] * kDeg2Rad));
  c->setAngularUpperLimit(btVector3(hi[3] * kDeg2Rad, hi[4] * kDeg2Rad, hi[5] * kDeg2Rad));
  float breakAt = std::min(joint->breakForce, joint->breakTorque);
  if (std::isfinite(breakAt)) c->setBreakingImpulseThreshold(std::max(breakAt, 0.0f) * lastStep);
  a->body->activate(true);
  if (b) b->body->activate(true);
  j.constraint = std::move(c);
}

void PhysicsWorld::Impl::UnplaceJoint(JointState& j) {
  if (j.constraint && j.inWorld) world.removeConstraint(j.constraint.get());
  j.inWorld = false;
}

void PhysicsWorld::Impl::PlaceJoint(JointState& j) {
  if (!j.constraint) return;
  // A parked end tied to a body that moves by itself goes into the world.
  if (j.a && j.b && j.a->parked != j.b->parked) {
    BodyState* end = j.a->parked ? j.a : j.b;
    BodyState* other = end == j.a ? j.b : j.a;
    if (!other->owner->isKinematic()) {
      end->parked = false;
      AddToDynamics(*end);
    }
  }
  bool in = j.a && j.a->inDynamics && (!j.b || j.b->inDynamics);
  if (in == j.inWorld) return;
  if (in) {
    world.addConstraint(j.constraint.get(), true);
    j.inWorld = true;
  } else {
    UnplaceJoint(j);
  }
}

void PhysicsWorld::Impl::SyncJoints() {
  for (JointState* j : joints) {
    // A body that let go of the joint cleared its constraint; a reshaped one needs new frames.
    bool reshaped = j->constraint && (j->a->dirty || (j->b && j->b->dirty));
    if (j->dirty || reshaped) BuildJoint(*j);
  }
  for (JointState* j : joints) PlaceJoint(*j);
}

void PhysicsWorld::Impl::CheckBrokenJoints() {
  std::vector<Joint*> broke;
  for (JointState* j : joints)
    if (j->constraint && !j->constraint->isEnabled()) broke.push_back(j->owner);
  for (Joint* joint : broke) {
    JointState* j = joint->state();
    // An earlier break handler may have taken this joint out of play (its constraint is gone).
    if (!j->constraint) continue;
    UnplaceJoint(*j);
    j->constraint.reset();
    joint->broken_ = true;
    joint->onBreak.Invoke(joint->breakForce);
    Destroy(joint);
  }
}

// ---------------------------------------------------------------------------------------------
// Registration, used by the components.

namespace physics_detail {

void AddJoint(Joint* j) {
  PhysicsWorld& w = PhysicsWorld::Get();
  JointState* s = j->state();
  if (s->world == &w) return;
  s->world = &w;
  s->dirty = true;
  w.impl().joints.push_back(s);
  if (PhysicsWorld* cw = CurrentWorld()) cw->impl().pending = true;
}

void RemoveJoint(Joint* j) {
  JointState* s = j->state();
  if (!s || !s->world || s->world != CurrentWorld()) {
    if (s) s->world = nullptr;
    return;
  }
  auto& im = s->world->impl();
  im.UnplaceJoint(*s);
  s->constraint.reset();
  std::erase(im.joints, s);
  s->world = nullptr;
}

}  // namespace physics_detail

}  // namespace dm
