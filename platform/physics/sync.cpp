// The sync before each step and on demand: re-parenting, moved and reshaped colliders, layer
// changes, and poses in and out of the Bullet world.
#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace dm {

using namespace physics_detail;

// Walks the collider's chain: re-parenting anywhere, or a local pose that changed. Below its
// body a moved piece reshapes the body; the body's own pose and above are the body's business.
PhysicsWorld::Impl::ChainChange PhysicsWorld::Impl::CheckChain(ColliderState& c) {
  size_t i = 0;
  bool moved = false, belowBody = c.body != nullptr;
  const Transform* bodyT = c.body ? c.body->owner->transform() : nullptr;
  for (const Transform* t = c.owner->transform(); t; t = t->parent(), ++i) {
    if (i >= c.chain.size() || c.chain[i].t != t) return ChainChange::Reparented;
    // Cleared before the body's own link is compared, so moving the body itself never counts as a
    // moved piece. With a box under a car that holds the body, shifting the box gives Moved,
    // shifting the car gives None.
    if (t == bodyT) belowBody = false;
    auto& l = c.chain[i];
    Vec3 p = t->localPosition(), sc = t->localScale();
    Quat q = t->localRotation();
    // Compared exactly, and the walk goes on after a change: every link up to the root is
    // refreshed, so one change is not reported again at the next sync.
    if (p == l.p && q == l.q && sc == l.s) continue;
    l.p = p;
    l.q = q;
    l.s = sc;
    if (c.mode == ColliderMode::Static || belowBody) moved = true;
  }
  // The parents ran out before the recorded links did: an ancestor was taken off the top.
  if (i != c.chain.size()) return ChainChange::Reparented;
  return moved ? ChainChange::Moved : ChainChange::None;
}

// Membership is settled first, then shapes, then poses, as each stage reads what the one before
// left. Without `poses` it stops before the last stage, and `moved` stays set on the colliders for
// a later full sync.
void PhysicsWorld::Impl::Sync(bool poses) {
  pending = false;
  if (structureDirty) {
    structureDirty = false;
    for (ColliderState* c : colliders) c->resolveDirty = true;
  }
  for (ColliderState* c : colliders) {
    if (!c->resolveDirty) {
      ChainChange change = CheckChain(*c);
      if (change == ChainChange::Reparented) {
        c->resolveDirty = true;
      } else if (change == ChainChange::Moved) {
        c->moved = true;
        if (c->mode == ColliderMode::Child && c->body) c->body->dirty = true;
        if (c->mode == ColliderMode::Follower && c->body) {
          const Transform* bt = c->body->owner->transform();
          // Taken from position and rotation alone, without scale, in the frame of the body's
          // object rather than its centre of mass; SyncColliderIn undoes the centre offset before
          // applying it.
          c->relative =
              MakeTransform(bt->position(), bt->rotation()).inverse() * ColliderWorldPose(*c);
        }
      }
    }
    if (!c->resolveDirty && c->owner->gameObject()->layer != c->layer) {
      if (c->mode == ColliderMode::Child) {
        c->resolveDirty = true;
      } else {
        c->layer = c->owner->gameObject()->layer;
        CleanPairs(c->object.get());
      }
    }
    if (c->resolveDirty) Resolve(*c);
  }
  for (BodyState* b : bodies) {
    int layer = b->owner->gameObject()->layer;
    if (layer != b->layer) {
      b->layer = layer;
      CleanPairs(b->body.get());
      // Resolve moves a collider between modes, which takes it out of the list and puts it
      // back at the end: walk a copy, so none is skipped.
      for (ColliderState* c : std::vector<ColliderState*>(b->attached)) {
        c->resolveDirty = true;
        Resolve(*c);
      }
    }
  }
  // Waits until the colliders are resolved, so a body with several changed pieces is rebuilt once
  // in this pass.
  for (BodyState* b : bodies)
    if (b->dirty) RebuildBody(*b);
  for (ColliderState* c : colliders)
    if (c->object && c->shapeDirty) {
      RemoveOwnObject(*c);
      MakeOwnObject(*c);
    }
  if (!poses) return;
  // Bodies go first: a follower is placed from its body's Bullet transform.
  for (BodyState* b : bodies) SyncBodyIn(*b);
  for (ColliderState* c : colliders) SyncColliderIn(*c);
}

void PhysicsWorld::Impl::SyncBodyIn(BodyState& b) {
  Rigidbody* rb = b.owner;
  Transform* t = rb->transform();
  Vec3 p = t->position();
  Quat q = t->rotation();
  btRigidBody* body = b.body.get();
  if (rb->isKinematic()) {
    if (b.hasMovePos) p = b.movePos;
    if (b.hasMoveRot) q = b.moveRot;
    if (b.hasMovePos || b.hasMoveRot) t->SetPositionAndRotation(p, q);
    b.hasMovePos = b.hasMoveRot = false;
    // The interpolation transform is left at the old pose, since Bullet works out a kinematic
    // body's velocity from the gap between the two.
    body->setWorldTransform(BodyWorld(b, p, q));
    b.lastPos = p;
    b.lastRot = q;
    b.preVelocity = FromBt(body->getLinearVelocity());
    return;
  }
  // The object is no longer where the last step left it, so it is a teleport: the velocities are
  // kept, and a sleeping body is woken.
  if (!SamePose(p, b.lastPos, q, b.lastRot)) {
    btTransform w = BodyWorld(b, p, q);
    body->setWorldTransform(w);
    body->setInterpolationWorldTransform(w);
    body->activate(true);
    b.lastPos = p;
    b.lastRot = q;
  }
  if (b.pendingAngularAccel.SqrLength() > 0) {
    // 3 rad/s² over a step of 0.02 s adds 0.06 rad/s; clearing the sum afterwards keeps it from
    // being added again.
    body->setAngularVelocity(body->getAngularVelocity() + ToBt(b.pendingAngularAccel * lastStep));
    b.pendingAngularAccel = {};
    body->activate(true);
  }
  // Drag divides the velocities by (1 + drag × step); Bullet's own damping can't say 100.
  if (body->isActive()) {
    // Drag 100 at a 0.02 s step divides by 3; however large the drag, the velocity shrinks but
    // never turns round.
    if (rb->drag() > 0)
      body->setLinearVelocity(body->getLinearVelocity() / (1.0f + rb->drag() * lastStep));
    if (rb->angularDrag() > 0)
      body->setAngularVelocity(body->getAngularVelocity() / (1.0f + rb->angularDrag() * lastStep));
  }
  b.preVelocity = FromBt(body->getLinearVelocity());
}

void PhysicsWorld::Impl::SyncColliderIn(ColliderState& c) {
  if (!c.object) return;
  if (c.mode == ColliderMode::Follower && c.body) {
    const btTransform& bw = c.body->body->getWorldTransform();
    // Bullet keeps a body's origin at its centre of mass, so this steps back by `com` along the
    // body's axes to the object's origin.
    btTransform objectPose = bw * btTransform(btQuaternion::getIdentity(), ToBt(-c.body->com));
    c.object->setWorldTransform(objectPose * c.relative);
    return;
  }
  if (!c.moved) return;
  c.moved = false;
  const Transform* t = c.owner->transform();
  Vec3 p = t->position();
  Quat q = t->rotation();
  // Links can change and cancel out, such as a parent moved by 1 and its child by -1; the world
  // pose then stands and Bullet is left alone.
  if (SamePose(p, c.lastPos, q, c.lastRot) && (t->lossyScale() - c.lastScale).SqrLength() <= 1e-10f)
    return;
  Vec3 scale = t->lossyScale();
  // The shape is built for one scale, so a new scale needs a new object, not just a new pose.
  if ((scale - c.lastScale).SqrLength() > 1e-10f) {
    RemoveOwnObject(c);
    MakeOwnObject(c);
    return;
  }
  c.object->setWorldTransform(ColliderWorldPose(c));
  // Refreshes the broadphase box at once, so that queries before the next step look for the
  // collider in its new place.
  world.updateSingleAabb(c.object.get());
  c.lastPos = p;
  c.lastRot = q;
}

void PhysicsWorld::Impl::SyncBodyOut(BodyState& b) {
  Rigidbody* rb = b.owner;
  btRigidBody* body = b.body.get();
  if (rb->isKinematic() || !b.inDynamics) return;
  const btTransform& w = body->getWorldTransform();
  Quat q = FromBt(w.getRotation());
  // With `com` (0, -0.5, 0), no rotation and Bullet's origin at height 1, the object goes to
  // height 1.5.
  Vec3 p = FromBt(w.getOrigin()) - q * b.com;
  // Checked before anything reaches the transform, so a NaN or infinity stays out of the scene;
  // the body restarts from its last noted pose at rest.
  if (!p.IsFinite() || !q.IsFinite() || !FromBt(body->getLinearVelocity()).IsFinite()) {
    Log::Error("physics: body \"" + rb->gameObject()->name + "\" blew up; put back where it was");
    btTransform back = BodyWorld(b, b.lastPos, b.lastRot);
    body->setWorldTransform(back);
    body->setInterpolationWorldTransform(back);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    return;
  }
  btVector3 w0 = body->getAngularVelocity();
  float wl = w0.length();
  // Scales the whole vector, which keeps the spin axis: (0, 10, 0) with a limit of 7 becomes (0,
  // 7, 0).
  if (wl > rb->maxAngularVelocity() && wl > 0)
    body->setAngularVelocity(w0 * (rb->maxAngularVelocity() / wl));
  if (!body->isActive()) return;
  Transform* t = rb->transform();
  t->SetPositionAndRotation(p, q);
  // Read back rather than copied from `p` and `q`: going through a parent's local pose can round
  // them, and SyncBodyIn compares with what the transform returns.
  b.lastPos = t->position();
  b.lastRot = t->rotation();
}

}  // namespace dm
