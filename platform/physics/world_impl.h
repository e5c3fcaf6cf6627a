// Inside the physics kind: the Bullet world behind PhysicsWorld and what it keeps. Each part of
// its work lives in the file of the same name: shapes.cpp, bodies.cpp, colliders.cpp, sync.cpp,
// contacts.cpp, joints.cpp and queries.cpp; world.cpp holds the step and the world's lifetime.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics.h"
#include "platform/physics/state.h"

namespace dm {

namespace physics_detail {

inline bool SamePose(Vec3 a, Vec3 b, Quat qa, Quat qb) {
  return (a - b).SqrLength() < 1e-10f && std::fabs(std::fabs(Quat::Dot(qa, qb)) - 1.0f) < 1e-7f;
}

inline btTransform MakeTransform(Vec3 p, Quat q) {
  return btTransform(ToBt(q), ToBt(p));
}

// The current engine's world, or null before anything asked for one (never makes one).
PhysicsWorld* CurrentWorld();

}  // namespace physics_detail

struct PhysicsWorld::Impl : btOverlapFilterCallback {
  using BodyState = physics_detail::BodyState;
  using ColliderState = physics_detail::ColliderState;
  using JointState = physics_detail::JointState;

  // Bullet's dispatcher, knowing whose it is (its pass over the pairs asks the world).
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    Impl* impl = nullptr;
  };

  PhysicsWorld* self = nullptr;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<BodyState*> bodies;
  std::vector<ColliderState*> colliders;
  std::vector<JointState*> joints;
  bool structureDirty = true;
  bool pending = true;  // something was added, removed or reshaped since the last sync
  uint64_t nextOrder = 0;
  // Counts collision objects made and taken out: what a ray cache keeps of a mesh holds while it
  // stays the same.
  uint64_t objectGeneration = 0;
  float lastStep = 0.02f;
  std::array<uint32_t, 32> matrix;

  // Contact and trigger pairs of the last step, keyed by the two colliders' creation order.
  struct Side {
    Vec3 impulse;
    std::vector<ContactPoint> points;
  };
  struct Pair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    Side sa, sb;
  };
  using PairKey = std::pair<uint64_t, uint64_t>;
  struct KeyedPair {
    PairKey key;
    Pair pair;
  };
  // A step meets a handful of pairs: kept in key order in plain arrays, not a tree of nodes
  // made and freed at every step.
  std::vector<KeyedPair> pairs;
  std::vector<KeyedPair> gathered;  // the step's pairs while they are being delivered
  // The step's bodies, parents first, and what sorting them needs; sorted again only when a
  // body came or went or the engine's tree changed since.
  std::vector<std::pair<int, BodyState*>> byDepth, byDepthSorted;
  std::vector<size_t> depthStarts;
  uint64_t bodiesChanged = 0;
  uint64_t sortedAtBodies = ~0ull, sortedAtTree = ~0ull;

  // A pair of a shape and a triangle mesh as its last working out left it: the two poses it was
  // worked out at and its manifold's points. Where working it out again changed nothing, it
  // changes nothing again while neither moves and the points stay as they are.
  struct Settled {
    const btCollisionObject* a = nullptr;
    const btCollisionObject* b = nullptr;
    btTransform ta, tb;
    btScalar step = 0;
    int count = 0;
    btManifoldPoint points[MANIFOLD_CACHE_SIZE];
    bool still = false;  // the last working out left the points as they were
  };
  std::unordered_map<const btPersistentManifold*, Settled> settled;

  Impl() {
    matrix.fill(0xffffffffu);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(this);
    dispatcher.impl = this;
    dispatcher.setNearCallback(&NearCallback);
    world.setGravity(btVector3(0, -9.81f, 0));
  }

  // -- identity of Bullet objects ---------------------------------------------------------------

  static ColliderState* ColliderOf(const btCollisionObject* o, int index) {
    using physics_detail::kBodyObject;
    using physics_detail::kColliderObject;
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObject)
      return static_cast<ColliderState*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
      auto* b = static_cast<BodyState*>(o->getUserPointer());
      if (b->children.empty()) return nullptr;
      if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
      return b->children[static_cast<size_t>(index)];
    }
    return nullptr;
  }
  static BodyState* BodyOf(const btCollisionObject* o) {
    using physics_detail::kBodyObject;
    using physics_detail::kColliderObject;
    if (!o) return nullptr;
    if (o->getUserIndex() == kBodyObject) return static_cast<BodyState*>(o->getUserPointer());
    if (o->getUserIndex() == kColliderObject)
      return static_cast<ColliderState*>(o->getUserPointer())->body;
    return nullptr;
  }
  static int LayerOf(const btCollisionObject* o) {
    using physics_detail::kBodyObject;
    using physics_detail::kColliderObject;
    if (o->getUserIndex() == kBodyObject)
      return static_cast<BodyState*>(o->getUserPointer())->layer;
    if (o->getUserIndex() == kColliderObject)
      return static_cast<ColliderState*>(o->getUserPointer())->layer;
    return 0;
  }
  static bool IsTriggerObject(const btCollisionObject* o) {
    return o->getUserIndex() == physics_detail::kColliderObject &&
           static_cast<ColliderState*>(o->getUserPointer())->owner->isTrigger();
  }
  // A collider that is being destroyed, disabled or rides on a body going away takes no part.
  static bool Live(const ColliderState& c) {
    GameObject* g = c.owner->gameObject();
    if (c.owner->IsDestroying() || g->IsDestroying() || !c.owner->isActiveAndEnabled())
      return false;
    if (c.body && (c.body->owner->IsDestroying() || c.body->owner->gameObject()->IsDestroying()))
      return false;
    return true;
  }

  bool LayersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }

  // -- shapes (shapes.cpp) ----------------------------------------------------------------------

  static std::unique_ptr<btCollisionShape> MakeShape(ColliderState& s, Vec3 scale, bool moving);
  static Vec3 ShapeCenter(const Collider* c);
  static float ShapeVolume(const Collider* c, Vec3 scale);
  static btTransform ColliderWorldPose(const ColliderState& s);

  // -- bodies (bodies.cpp) ----------------------------------------------------------------------

  static btTransform BodyWorld(const BodyState& b, Vec3 p, Quat q);
  void RemoveFromDynamics(BodyState& b);
  // Once the last object has left, the broadphase starts afresh: what a scene put in the world
  // and took out again leaves no trace in how the next scene's pairs are found and ordered.
  void ResetBroadphaseWhenEmpty();
  void AddToDynamics(BodyState& b);
  // Kinematic, without a collider, and tied to no body that moves by itself.
  bool Parkable(const BodyState& b) const;
  void ApplyMassProps(BodyState& b);
  void ApplyCcd(BodyState& b);
  void RebuildBody(BodyState& b);

  // -- colliders (colliders.cpp) ----------------------------------------------------------------

  void RemoveOwnObject(ColliderState& c);
  void Detach(ColliderState& c);
  static BodyState* FindBody(const Collider* c, std::vector<ColliderState::Link>* chain);
  void Resolve(ColliderState& c);
  void MakeOwnObject(ColliderState& c);

  // -- the sync before a step and on demand (sync.cpp) ------------------------------------------

  enum class ChainChange { None, Moved, Reparented };
  ChainChange CheckChain(ColliderState& c);
  // Queries between steps pick up added, removed and reshaped colliders, nothing more.
  void SyncForQuery() {
    if (pending) Sync(false);
  }
  void Sync(bool poses);
  void SyncBodyIn(BodyState& b);
  void SyncColliderIn(ColliderState& c);
  void SyncBodyOut(BodyState& b);

  // -- contacts (contacts.cpp) ------------------------------------------------------------------

  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  static bool Bare(const btCollisionObject* o);
  // Settled pairs of manifolds that are gone.
  void PruneSettled();
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                           const btDispatcherInfo& info);
  void CleanPairs(btCollisionObject* o);
  void ForgetPairs(const Collider* c);
  // The pairs touching now, in key order.
  void Gather(std::vector<KeyedPair>& now);
  bool StillHere(const Collider* c) const;
  enum class Phase { Enter, Stay, Exit };
  // The components of the collider's object and its body's object that hear of `kind`
  // (contacts or triggers).
  static void ForReceivers(Collider* c, uint8_t kind, const std::function<void(Component*)>& f);
  // Takes the side's contact points: a pair is delivered once.
  static Collision MakeCollision(Collider* self, Collider* other, Side& side);
  void Deliver(Pair& p, Phase phase);
  void DeliverContacts();

  // -- joints (joints.cpp) ----------------------------------------------------------------------

  void BuildJoint(JointState& j);
  void SyncJoints();
  // A joint's constraint is in Bullet's world while both its bodies are; a parked body tied to a
  // moving one goes in.
  void PlaceJoint(JointState& j);
  void UnplaceJoint(JointState& j);
  void CheckBrokenJoints();
};

}  // namespace dm
