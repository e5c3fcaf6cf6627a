// Bodies in the Bullet world: their compound shapes, mass properties and membership of the
// dynamics world, and how a Rigidbody joins and leaves it.
#include <algorithm>
#include <cmath>

#include "platform/physics/registration.h"
#include "platform/physics/world_impl.h"

namespace dm {

using namespace physics_detail;

// Bullet keeps a body's position at its centre of mass, while p is the origin of the game object,
// so the offset is rotated and added. With com (0, 1, 0), p (2, 0, 0) and half a turn about z, the
// result sits at (2, -1, 0).
btTransform PhysicsWorld::Impl::BodyWorld(const BodyState& b, Vec3 p, Quat q) {
  return MakeTransform(p + q * b.com, q);
}

// For a body outside the world this still clears parked, so the next AddToDynamics decides its
// membership afresh.
void PhysicsWorld::Impl::RemoveFromDynamics(BodyState& b) {
  // What was noted of its pairs must not pass to an object made later in its place.
  if (b.inDynamics) settled.clear();
  if (b.inDynamics) world.removeRigidBody(b.body.get());
  b.inDynamics = false;
  b.parked = false;
  ResetBroadphaseWhenEmpty();
}

// The count covers bodies and the colliders' own objects alike, so it must be read after the
// removal. With no proxies left, the broadphase's bookkeeping can start over, and a refilled world
// does not depend on what was there before.
void PhysicsWorld::Impl::ResetBroadphaseWhenEmpty() {
  if (world.getNumCollisionObjects() == 0) broadphase.resetPool(&dispatcher);
}

// A kinematic body without child shapes has nothing to collide with, so it can stay out of the
// dynamics world unless a built joint ties it to a body that is simulated. Followers do not count
// here, since they have objects of their own.
bool PhysicsWorld::Impl::Parkable(const BodyState& b) const {
  if (!b.owner->isKinematic() || !b.children.empty()) return false;
  for (const JointState* j : joints) {
    if (!j->constraint) continue;
    // Gives the body at the far end of the joint, or null when the joint does not touch b or its
    // other end has no body. Null does not prevent parking.
    const BodyState* other = j->a == &b ? j->b : j->b == &b ? j->a : nullptr;
    if (other && !other->owner->isKinematic()) return false;
  }
  return true;
}

// Afterwards the body is either in the dynamics world or parked, not both. Parked means it belongs
// to the physics world but Bullet does not hold it.
void PhysicsWorld::Impl::AddToDynamics(BodyState& b) {
  if (b.inDynamics) return;
  b.parked = Parkable(b);
  if (b.parked) return;
  SettleVelocity(b);
  world.addRigidBody(b.body.get());
  b.inDynamics = true;
}

// Needs the final collision shape and world transform in place: the inertia comes from the shape,
// and updateInertiaTensor turns it into world axes with the current rotation. Flags other than the
// two recomputed here are kept.
void PhysicsWorld::Impl::ApplyMassProps(BodyState& b) {
  Rigidbody* rb = b.owner;
  btRigidBody* body = b.body.get();
  int flags = body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (rb->isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  // Without children the body carries just the placeholder sphere, which must not push anything.
  if (b.children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body->setCollisionFlags(flags);
  if (rb->isKinematic()) {
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    btVector3 inertia(0, 0, 0);
    body->getCollisionShape()->calculateLocalInertia(rb->mass(), inertia);
    body->setMassProps(rb->mass(), inertia);
    // Bullet's setActivationState will not leave DISABLE_DEACTIVATION, so a body that was
    // kinematic has to be forced out of it or it could never sleep again.
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  body->updateInertiaTensor();
  if (rb->useGravity()) {
    // The flag decides whether Bullet puts the world's gravity on the body when it is added.
    // setGravity stores a force, mass times acceleration, so it has to follow setMassProps: at
    // 9.81, going from mass 1 to 2 changes it from 9.81 to 19.62.
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(world.getGravity());
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  ApplyCcd(b);
}

// A threshold of 0 turns continuous detection off. Otherwise both values follow the bounding
// radius: with radius 1, a step longer than 0.5 is swept with a sphere of 0.2. They go stale when
// the shape changes, so ApplyMassProps sets them again.
void PhysicsWorld::Impl::ApplyCcd(BodyState& b) {
  if (b.owner->collisionDetectionMode() == CollisionDetectionMode::Discrete) {
    b.body->setCcdMotionThreshold(0);
    b.body->setCcdSweptSphereRadius(0);
    return;
  }
  btVector3 c;
  btScalar r;
  b.body->getCollisionShape()->getBoundingSphere(c, r);
  b.body->setCcdMotionThreshold(r * 0.5f);
  b.body->setCcdSweptSphereRadius(r * 0.2f);
}

// Rebuilds the compound shape of a body from its attached colliders.
void PhysicsWorld::Impl::RebuildBody(BodyState& b) {
  b.dirty = false;
  Rigidbody* rb = b.owner;
  const Transform* bt = rb->transform();
  Vec3 bp = bt->position();
  Quat bq = bt->rotation();
  Quat inv = bq.Inverse();
  SettleVelocity(b);
  btVector3 lin = b.body->getLinearVelocity(), ang = b.body->getAngularVelocity();
  // Read before RemoveFromDynamics clears both flags. A parked body counts as a member, so it gets
  // another chance to join at the end, for instance after gaining its first child.
  bool was = b.inDynamics || b.parked;
  RemoveFromDynamics(b);

  b.children.clear();
  for (ColliderState* c : b.attached)
    if (c->mode == ColliderMode::Child) b.children.push_back(c);
  // Registration order fixes the child indices and which collider supplies friction, whatever
  // order the colliders were attached in.
  std::sort(b.children.begin(), b.children.end(),
            [](const ColliderState* x, const ColliderState* y) { return x->order < y->order; });

  // Centre of mass: set by the game, else the volume-weighted middle of the solid shapes.
  struct Piece {
    ColliderState* c;
    Vec3 pos;
    Quat rot;
    float volume;
  };
  std::vector<Piece> pieces;
  Vec3 weighted;
  float total = 0;
  for (ColliderState* c : b.children) {
    const Transform* t = c->owner->transform();
    Vec3 scale = t->lossyScale();
    Vec3 world = t->position() + t->rotation() * Vec3::Scale(ShapeCenter(c->owner), scale);
    // Only the body's position and rotation are undone, not its scale, so the offsets stay in
    // world units.
    Piece p{c, inv * (world - bp), inv * t->rotation(), ShapeVolume(c->owner, scale)};
    weighted += p.pos * p.volume;
    total += p.volume;
    pieces.push_back(p);
    if (c->shapeDirty || !c->shape) {
      c->shape = MakeShape(*c, scale, true);
      c->shapeDirty = false;
    }
    c->lastScale = scale;
  }
  // With volume 1 at x = 0 and volume 3 at x = 4, the centre is 12 / 4 = 3. If the total volume is
  // 0, the body's origin is used and the division is avoided.
  b.com = rb->comSet_ ? rb->com_ : (total > 0 ? weighted / total : Vec3{});

  // This frees the old compound, which the body may still point to until setCollisionShape below,
  // so the body must be out of the world by now.
  b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(pieces.size()));
  for (size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].c->childIndex = static_cast<int>(i);
    b.compound->addChildShape(MakeTransform(pieces[i].pos - b.com, pieces[i].rot),
                              pieces[i].c->shape.get());
  }
  if (pieces.empty()) {
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
    b.body->setCollisionShape(b.placeholder.get());
  } else {
    // One convex shape centred on the body goes in bare: cheaper, and Bullet sweeps only convex
    // shapes for continuous detection.
    const Piece& p = pieces.front();
    // A bare shape loses its child transform, so its offset must be under 0.00001 and its turn
    // under about 0.16 degrees. The outer fabs accepts w near -1 too, as q and -q are the same
    // rotation.
    bool bare = pieces.size() == 1 && p.c->shape->isConvex() &&
                (p.pos - b.com).SqrLength() < 1e-10f &&
                std::fabs(std::fabs(p.rot.w) - 1.0f) < 1e-6f;
    b.body->setCollisionShape(bare ? p.c->shape.get() : b.compound.get());
  }
  float friction = 0.6f, restitution = 0;
  if (!b.children.empty()) {
    friction = b.children.front()->owner->friction();
    restitution = b.children.front()->owner->bounciness();
  }
  b.body->setFriction(friction);
  b.body->setRestitution(restitution);
  btTransform w = BodyWorld(b, bp, bq);
  b.body->setWorldTransform(w);
  b.body->setInterpolationWorldTransform(w);
  b.lastPos = bp;
  b.lastRot = bq;
  ApplyMassProps(b);
  if (!rb->isKinematic()) {
    // Linear velocity belongs to the centre of mass. If that has moved, the same value now applies
    // at the new point.
    b.body->setLinearVelocity(lin);
    b.body->setAngularVelocity(ang);
  }
  (void)was;
  if (rb->isActiveAndEnabled() || was) AddToDynamics(b);
  // Followers keep their pose relative to the body's object.
  for (ColliderState* c : b.attached)
    if (c->mode == ColliderMode::Follower) {
      btTransform cw = ColliderWorldPose(*c);
      c->relative = MakeTransform(bp, bq).inverse() * cw;
    }
}

// ---------------------------------------------------------------------------------------------
// Registration, used by the components.

namespace physics_detail {

// Makes the Bullet body on the first call and reuses it when the component is enabled again. The
// user index tells which state type the user pointer refers to: here a BodyState, for a collider's
// own object a ColliderState.
void AddBody(Rigidbody* rb) {
  PhysicsWorld& w = PhysicsWorld::Get();
  auto& im = w.impl();
  BodyState* b = rb->state();
  if (b->world == &w) return;
  b->world = &w;
  if (!b->body) {
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, nullptr);
    b->placeholder = std::make_unique<btSphereShape>(0.05f);
    info.m_collisionShape = b->placeholder.get();
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(kBodyObject);
    b->body->setUserPointer(b);
    b->body->setSleepingThresholds(0.05f, 0.05f);
  }
  b->layer = rb->gameObject()->layer;
  b->dirty = true;
  b->inDynamics = false;
  im.bodies.push_back(b);
  im.structureDirty = true;
  ++im.bodiesChanged;
  im.RebuildBody(*b);
  if (PhysicsWorld* cw = CurrentWorld()) cw->impl().pending = true;
}

void RemoveBody(Rigidbody* rb) {
  BodyState* b = rb->state();
  // If the body's world is not the current one, that world is not touched and just the pointer is
  // dropped. A second call, such as from the destructor after OnDisable, ends here as well.
  if (!b || !b->world || b->world != CurrentWorld()) {
    if (b) b->world = nullptr;
    return;
  }
  auto& im = b->world->impl();
  // Joints on this body let go of it now: the body may be freed before the next step.
  for (JointState* j : im.joints)
    if (j->a == b || j->b == b) {
      im.UnplaceJoint(*j);
      j->constraint.reset();
      j->a = j->b = nullptr;
      j->dirty = true;
    }
  im.RemoveFromDynamics(*b);
  // Loops over a copy because Detach erases from b->attached. The colliders stay registered, and
  // resolveDirty asks for a new search for their body.
  for (ColliderState* c : std::vector<ColliderState*>(b->attached)) {
    im.ForgetPairs(c->owner);
    im.Detach(*c);
    c->resolveDirty = true;
  }
  std::erase(im.bodies, b);
  im.structureDirty = true;
  ++im.bodiesChanged;
  b->world = nullptr;
  if (PhysicsWorld* cw = CurrentWorld()) cw->impl().pending = true;
}

// A rebuild is needed when child offsets or the kinematic role change. Mass, gravity and detection
// mode need just ApplyMassProps, which leaves the shapes alone.
void BodyPropsChanged(Rigidbody* rb, bool rebuild) {
  BodyState* b = rb->state();
  if (!b || !b->world) return;
  if (rebuild) {
    b->dirty = true;
    b->world->impl().RebuildBody(*b);
  } else {
    b->world->impl().ApplyMassProps(*b);
  }
  b->world->impl().pending = true;
}

}  // namespace physics_detail

}  // namespace dm
