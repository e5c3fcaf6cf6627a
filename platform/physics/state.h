// Inside the physics kind: what each body, collider and joint keeps in the Bullet world.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btTransformUtil.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/physics.h"

namespace dm::physics_detail {

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

// What a btCollisionObject's user index says it stands for.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2, kQueryObject = 3 };

// How a collider sits in the world.
enum class ColliderMode {
  None,      // not in the world
  Child,     // part of its body's compound shape
  Static,    // its own fixed object
  Follower,  // its own object riding on a body (triggers, and solids on another layer)
};

struct BodyState;

struct ColliderState {
  Collider* owner = nullptr;
  PhysicsWorld* world = nullptr;
  uint64_t order = 0;  // creation order, for stable query results
  ColliderMode mode = ColliderMode::None;
  BodyState* body = nullptr;
  int childIndex = -1;
  int layer = 0;
  bool shapeDirty = true;
  bool resolveDirty = true;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  std::unique_ptr<btCollisionObject> object;  // Static and Follower modes
  // The collider's object and its ancestors with their local poses, as last seen: a changed
  // pointer means re-parenting, a changed pose means the collider moved.
  struct Link {
    const Transform* t;
    Vec3 p, s;
    Quat q;
  };
  std::vector<Link> chain;
  bool moved = true;
  Vec3 lastPos, lastScale;
  Quat lastRot;
  btTransform relative;  // Follower: pose relative to the body's object
};

struct BodyState {
  Rigidbody* owner = nullptr;
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // while no solid collider is attached
  std::vector<ColliderState*> children;        // compound order
  std::vector<ColliderState*> attached;        // every collider riding on this body
  bool dirty = true;
  bool inDynamics = false;
  // Wanted in the world but kept out of Bullet's: kinematic, with no collider, and tied by no
  // joint to a body that moves by itself. It meets nothing and no solver works against it, so it
  // need not sit in the broadphase (a driver's bones riding in a car); the step still works out
  // its velocity from how it moved.
  bool parked = false;
  // A parked body's velocities, as Bullet works them out for a kinematic body from its last
  // step's two poses, are worked out when first asked for: from `dueFrom` to the body's
  // interpolation pose, over `dueStep`.
  bool velocityDue = false;
  float dueStep = 0;
  btTransform dueFrom;
  int layer = 0;
  Vec3 com;  // in use, object-local
  Vec3 lastPos;
  Quat lastRot;
  Vec3 preVelocity;
  bool hasMovePos = false, hasMoveRot = false;
  Vec3 movePos;
  Quat moveRot;
  Vec3 pendingAngularAccel;
};

inline void SettleVelocity(BodyState& b) {
  if (!b.velocityDue) return;
  b.velocityDue = false;
  btVector3 lin, ang;
  btTransformUtil::calculateVelocity(b.dueFrom, b.body->getInterpolationWorldTransform(), b.dueStep,
                                     lin, ang);
  b.body->setLinearVelocity(lin);
  b.body->setAngularVelocity(ang);
  b.body->setInterpolationLinearVelocity(lin);
  b.body->setInterpolationAngularVelocity(ang);
}

struct JointState {
  Joint* owner = nullptr;
  PhysicsWorld* world = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  bool inWorld = false;  // the constraint is in Bullet's world: both its bodies are
  bool dirty = true;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
};

}  // namespace dm::physics_detail
