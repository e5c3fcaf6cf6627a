// The world: Bullet's dynamics world, pose sync, contacts and triggers, queries.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "platform/physics.h"
#include "platform/physics/state.h"

namespace dm {

using namespace physics_detail;

namespace {

std::unique_ptr<PhysicsWorld> g_world;

// A contact counts while its points are this close (Bullet keeps points a little apart too).
constexpr float kContactDistance = 0.01f;

bool SamePose(Vec3 a, Vec3 b, Quat qa, Quat qb) {
  return (a - b).SqrLength() < 1e-10f && std::fabs(std::fabs(Quat::Dot(qa, qb)) - 1.0f) < 1e-7f;
}

btTransform MakeTransform(Vec3 p, Quat q) {
  return btTransform(ToBt(q), ToBt(p));
}

std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layers

namespace LayerMask {
int NameToLayer(std::string_view name) {
  auto& n = LayerNames();
  for (int i = 0; i < kLayerCount; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}
std::string LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return LayerNames()[layer];
}
bool SetLayerName(int layer, const std::string& name) {
  if (layer < 0 || layer >= kLayerCount) {
    Log::Error("physics: no layer " + std::to_string(layer) + " for \"" + name + "\"");
    return false;
  }
  int other = NameToLayer(name);
  if (!name.empty() && other >= 0 && other != layer) {
    Log::Error("physics: layer name \"" + name + "\" is already layer " + std::to_string(other));
    return false;
  }
  LayerNames()[layer] = name;
  return true;
}
int GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}
}  // namespace LayerMask

Transform* RaycastHit::transform() const {
  if (rigidbody) return rigidbody->transform();
  return collider ? collider->transform() : nullptr;
}

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl : btOverlapFilterCallback {
  PhysicsWorld* self = nullptr;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<BodyState*> bodies;
  std::vector<ColliderState*> colliders;
  std::vector<JointState*> joints;
  bool structureDirty = true;
  bool pending = true;  // something was added, removed or reshaped since the last sync
  uint64_t nextOrder = 0;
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
  std::map<std::pair<uint64_t, uint64_t>, Pair> pairs;

  Impl() {
    matrix.fill(0xffffffffu);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(this);
    world.setGravity(btVector3(0, -9.81f, 0));
  }

  // -- identity of Bullet objects ---------------------------------------------------------------

  static ColliderState* ColliderOf(const btCollisionObject* o, int index) {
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
    if (!o) return nullptr;
    if (o->getUserIndex() == kBodyObject) return static_cast<BodyState*>(o->getUserPointer());
    if (o->getUserIndex() == kColliderObject)
      return static_cast<ColliderState*>(o->getUserPointer())->body;
    return nullptr;
  }
  static int LayerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyObject)
      return static_cast<BodyState*>(o->getUserPointer())->layer;
    if (o->getUserIndex() == kColliderObject)
      return static_cast<ColliderState*>(o->getUserPointer())->layer;
    return 0;
  }
  static bool IsTriggerObject(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject &&
           static_cast<ColliderState*>(o->getUserPointer())->owner->isTrigger();
  }

  bool LayersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }

  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (a->getUserIndex() == kQueryObject || b->getUserIndex() == kQueryObject) return true;
    BodyState* ba = BodyOf(a);
    BodyState* bb = BodyOf(b);
    if (ba == bb) return false;  // static with static, or two pieces of one body
    if (IsTriggerObject(a) && IsTriggerObject(b)) return false;
    return LayersCollide(LayerOf(a), LayerOf(b));
  }

  // -- shapes -------------------------------------------------------------------------------

  static std::unique_ptr<btCollisionShape> MakeShape(ColliderState& s, Vec3 scale, bool moving) {
    Collider* c = s.owner;
    Vec3 sc{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      Vec3 h = Vec3::Scale(box->size(), sc) * 0.5f;
      h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
      auto shape = std::make_unique<btBoxShape>(ToBt(h));
      shape->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.2f));
      return shape;
    }
    if (auto* sp = dynamic_cast<SphereCollider*>(c)) {
      float r = sp->radius() * std::max({sc.x, sc.y, sc.z});
      return std::make_unique<btSphereShape>(std::max(r, 1e-3f));
    }
    if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
      int d = std::clamp(cap->direction(), 0, 2);
      float along = d == 0 ? sc.x : (d == 1 ? sc.y : sc.z);
      float across =
          d == 0 ? std::max(sc.y, sc.z) : (d == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y));
      float r = std::max(cap->radius() * across, 1e-3f);
      float h = std::max(cap->height() * along - 2 * r, 0.0f);
      if (d == 0) return std::make_unique<btCapsuleShapeX>(r, h);
      if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
      return std::make_unique<btCapsuleShape>(r, h);
    }
    if (auto* m = dynamic_cast<MeshCollider*>(c)) {
      const auto& v = m->vertices();
      if (v.empty()) return std::make_unique<btSphereShape>(1e-3f);
      if (m->convex() || moving || m->triangles().size() < 3) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 p : v) hull->addPoint(ToBt(Vec3::Scale(p, scale)), false);
        hull->recalcLocalAabb();
        return hull;
      }
      s.mesh = std::make_unique<btTriangleMesh>();
      const auto& t = m->triangles();
      for (size_t i = 0; i + 2 < t.size(); i += 3)
        s.mesh->addTriangle(ToBt(Vec3::Scale(v[t[i]], scale)),
                            ToBt(Vec3::Scale(v[t[i + 1]], scale)),
                            ToBt(Vec3::Scale(v[t[i + 2]], scale)));
      return std::make_unique<btBvhTriangleMeshShape>(s.mesh.get(), true);
    }
    return std::make_unique<btSphereShape>(1e-3f);
  }

  static Vec3 ShapeCenter(const Collider* c) {
    if (auto* box = dynamic_cast<const BoxCollider*>(c)) return box->center();
    if (auto* sp = dynamic_cast<const SphereCollider*>(c)) return sp->center();
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) return cap->center();
    return {};
  }

  static float ShapeVolume(const Collider* c, Vec3 scale) {
    Vec3 sc{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
      Vec3 s = Vec3::Scale(box->size(), sc);
      return std::max(s.x * s.y * s.z, 1e-6f);
    }
    if (auto* sp = dynamic_cast<const SphereCollider*>(c)) {
      float r = sp->radius() * std::max({sc.x, sc.y, sc.z});
      return std::max(4.18879f * r * r * r, 1e-6f);
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(c))
      return std::max(kPi * cap->radius() * cap->radius() * cap->height(), 1e-6f);
    return 1.0f;
  }

  // The collider's shape pose (centre included) in world space.
  static btTransform ColliderWorldPose(const ColliderState& s) {
    const Transform* t = s.owner->transform();
    Vec3 c = Vec3::Scale(ShapeCenter(s.owner), t->lossyScale());
    return MakeTransform(t->position() + t->rotation() * c, t->rotation());
  }

  // -- bodies -------------------------------------------------------------------------------

  static btTransform BodyWorld(const BodyState& b, Vec3 p, Quat q) {
    return MakeTransform(p + q * b.com, q);
  }

  void RemoveFromDynamics(BodyState& b) {
    if (b.inDynamics) world.removeRigidBody(b.body.get());
    b.inDynamics = false;
  }

  void AddToDynamics(BodyState& b) {
    if (b.inDynamics) return;
    world.addRigidBody(b.body.get());
    b.inDynamics = true;
  }

  void ApplyMassProps(BodyState& b) {
    Rigidbody* rb = b.owner;
    btRigidBody* body = b.body.get();
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (rb->isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    if (rb->isKinematic()) {
      body->setMassProps(0, btVector3(0, 0, 0));
      body->setActivationState(DISABLE_DEACTIVATION);
    } else {
      btVector3 inertia(0, 0, 0);
      body->getCollisionShape()->calculateLocalInertia(rb->mass(), inertia);
      body->setMassProps(rb->mass(), inertia);
      if (body->getActivationState() == DISABLE_DEACTIVATION)
        body->forceActivationState(ACTIVE_TAG);
      body->activate(true);
    }
    body->updateInertiaTensor();
    if (rb->useGravity()) {
      body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(world.getGravity());
    } else {
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    }
    ApplyCcd(b);
  }

  void ApplyCcd(BodyState& b) {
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
  void RebuildBody(BodyState& b) {
    b.dirty = false;
    Rigidbody* rb = b.owner;
    const Transform* bt = rb->transform();
    Vec3 bp = bt->position();
    Quat bq = bt->rotation();
    Quat inv = bq.Inverse();
    btVector3 lin = b.body->getLinearVelocity(), ang = b.body->getAngularVelocity();
    bool was = b.inDynamics;
    RemoveFromDynamics(b);

    b.children.clear();
    for (ColliderState* c : b.attached)
      if (c->mode == ColliderMode::Child) b.children.push_back(c);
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
    b.com = rb->comSet_ ? rb->com_ : (total > 0 ? weighted / total : Vec3{});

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

  // -- colliders ----------------------------------------------------------------------------

  void RemoveOwnObject(ColliderState& c) {
    if (c.object) {
      world.removeCollisionObject(c.object.get());
      c.object.reset();
    }
  }

  void Detach(ColliderState& c) {
    if (c.body) {
      std::erase(c.body->attached, &c);
      c.body->dirty = true;
    }
    c.body = nullptr;
    RemoveOwnObject(c);
    c.mode = ColliderMode::None;
    c.childIndex = -1;
  }

  static BodyState* FindBody(const Collider* c, std::vector<ColliderState::Link>* chain) {
    BodyState* found = nullptr;
    if (chain) chain->clear();
    for (const Transform* t = c->transform(); t; t = t->parent()) {
      if (chain) chain->push_back({t, t->localPosition(), t->localScale(), t->localRotation()});
      if (found) continue;
      for (auto& comp : t->gameObject()->components())
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
          if (rb->state() && rb->state()->world && !rb->IsDestroying()) {
            found = rb->state();
            break;
          }
    }
    return found;
  }

  enum class ChainChange { None, Moved, Reparented };

  // Walks the collider's chain: re-parenting anywhere, or a local pose that changed. Below its
  // body a moved piece reshapes the body; the body's own pose and above are the body's business.
  ChainChange CheckChain(ColliderState& c) {
    size_t i = 0;
    bool moved = false, belowBody = c.body != nullptr;
    const Transform* bodyT = c.body ? c.body->owner->transform() : nullptr;
    for (const Transform* t = c.owner->transform(); t; t = t->parent(), ++i) {
      if (i >= c.chain.size() || c.chain[i].t != t) return ChainChange::Reparented;
      if (t == bodyT) belowBody = false;
      auto& l = c.chain[i];
      Vec3 p = t->localPosition(), sc = t->localScale();
      Quat q = t->localRotation();
      if (p == l.p && q == l.q && sc == l.s) continue;
      l.p = p;
      l.q = q;
      l.s = sc;
      if (c.mode == ColliderMode::Static || belowBody) moved = true;
    }
    if (i != c.chain.size()) return ChainChange::Reparented;
    return moved ? ChainChange::Moved : ChainChange::None;
  }

  void Resolve(ColliderState& c) {
    c.resolveDirty = false;
    std::vector<ColliderState::Link> chain;
    BodyState* body = FindBody(c.owner, &chain);
    c.chain = std::move(chain);
    c.moved = true;
    c.layer = c.owner->gameObject()->layer;
    ColliderMode mode;
    if (!body)
      mode = ColliderMode::Static;
    else if (c.owner->isTrigger() || c.layer != body->owner->gameObject()->layer)
      mode = ColliderMode::Follower;
    else
      mode = ColliderMode::Child;
    if (body == c.body && mode == c.mode && (mode == ColliderMode::Child || c.object)) return;
    Detach(c);
    c.body = body;
    c.mode = mode;
    if (body) {
      body->attached.push_back(&c);
      body->dirty = true;
    }
    if (mode != ColliderMode::Child) MakeOwnObject(c);
  }

  void MakeOwnObject(ColliderState& c) {
    const Transform* t = c.owner->transform();
    Vec3 scale = t->lossyScale();
    c.shape = MakeShape(c, scale, c.mode == ColliderMode::Follower);
    c.shapeDirty = false;
    c.lastScale = scale;
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(kColliderObject);
    c.object->setUserPointer(&c);
    c.object->setFriction(c.owner->friction());
    c.object->setRestitution(c.owner->bounciness());
    int flags = c.mode == ColliderMode::Follower ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                 : btCollisionObject::CF_STATIC_OBJECT;
    if (c.owner->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    if (c.mode == ColliderMode::Follower || c.owner->isTrigger())
      c.object->setActivationState(DISABLE_DEACTIVATION);
    c.object->setWorldTransform(ColliderWorldPose(c));
    c.lastPos = t->position();
    c.lastRot = t->rotation();
    world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
    if (c.body) {
      const Transform* bt = c.body->owner->transform();
      c.relative = MakeTransform(bt->position(), bt->rotation()).inverse() * ColliderWorldPose(c);
    }
  }

  void CleanPairs(btCollisionObject* o) {
    if (o && o->getBroadphaseHandle())
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(),
                                                                &dispatcher);
  }

  // Drops every pair a collider is in, with no exit on either side.
  void ForgetPairs(const Collider* c) {
    for (auto it = pairs.begin(); it != pairs.end();)
      if (it->second.a == c || it->second.b == c)
        it = pairs.erase(it);
      else
        ++it;
  }

  // -- the sync before a step (and on demand) -------------------------------------------------

  // Queries between steps pick up added, removed and reshaped colliders, nothing more.
  void SyncForQuery() {
    if (pending) Sync(false);
  }

  void Sync(bool poses) {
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
    for (BodyState* b : bodies)
      if (b->dirty) RebuildBody(*b);
    for (ColliderState* c : colliders)
      if (c->object && c->shapeDirty) {
        RemoveOwnObject(*c);
        MakeOwnObject(*c);
      }
    if (!poses) return;
    for (BodyState* b : bodies) SyncBodyIn(*b);
    for (ColliderState* c : colliders) SyncColliderIn(*c);
  }

  void SyncBodyIn(BodyState& b) {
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
      body->setWorldTransform(BodyWorld(b, p, q));
      b.lastPos = p;
      b.lastRot = q;
      b.preVelocity = FromBt(body->getLinearVelocity());
      return;
    }
    if (!SamePose(p, b.lastPos, q, b.lastRot)) {
      btTransform w = BodyWorld(b, p, q);
      body->setWorldTransform(w);
      body->setInterpolationWorldTransform(w);
      body->activate(true);
      b.lastPos = p;
      b.lastRot = q;
    }
    if (b.pendingAngularAccel.SqrLength() > 0) {
      body->setAngularVelocity(body->getAngularVelocity() + ToBt(b.pendingAngularAccel * lastStep));
      b.pendingAngularAccel = {};
      body->activate(true);
    }
    // Drag divides the velocities by (1 + drag × step); Bullet's own damping can't say 100.
    if (body->isActive()) {
      if (rb->drag() > 0)
        body->setLinearVelocity(body->getLinearVelocity() / (1.0f + rb->drag() * lastStep));
      if (rb->angularDrag() > 0)
        body->setAngularVelocity(body->getAngularVelocity() /
                                 (1.0f + rb->angularDrag() * lastStep));
    }
    b.preVelocity = FromBt(body->getLinearVelocity());
  }

  void SyncColliderIn(ColliderState& c) {
    if (!c.object) return;
    if (c.mode == ColliderMode::Follower && c.body) {
      const btTransform& bw = c.body->body->getWorldTransform();
      btTransform objectPose = bw * btTransform(btQuaternion::getIdentity(), ToBt(-c.body->com));
      c.object->setWorldTransform(objectPose * c.relative);
      return;
    }
    if (!c.moved) return;
    c.moved = false;
    const Transform* t = c.owner->transform();
    Vec3 p = t->position();
    Quat q = t->rotation();
    if (SamePose(p, c.lastPos, q, c.lastRot) &&
        (t->lossyScale() - c.lastScale).SqrLength() <= 1e-10f)
      return;
    Vec3 scale = t->lossyScale();
    if ((scale - c.lastScale).SqrLength() > 1e-10f) {
      RemoveOwnObject(c);
      MakeOwnObject(c);
      return;
    }
    c.object->setWorldTransform(ColliderWorldPose(c));
    world.updateSingleAabb(c.object.get());
    c.lastPos = p;
    c.lastRot = q;
  }

  void SyncBodyOut(BodyState& b) {
    Rigidbody* rb = b.owner;
    btRigidBody* body = b.body.get();
    if (rb->isKinematic() || !b.inDynamics) return;
    const btTransform& w = body->getWorldTransform();
    Quat q = FromBt(w.getRotation());
    Vec3 p = FromBt(w.getOrigin()) - q * b.com;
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
    if (wl > rb->maxAngularVelocity() && wl > 0)
      body->setAngularVelocity(w0 * (rb->maxAngularVelocity() / wl));
    if (!body->isActive()) return;
    Transform* t = rb->transform();
    t->SetPositionAndRotation(p, q);
    b.lastPos = t->position();
    b.lastRot = t->rotation();
  }

  // -- contacts -------------------------------------------------------------------------------

  void Gather(std::map<std::pair<uint64_t, uint64_t>, Pair>& now) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      int np = m->getNumContacts();
      if (np == 0) continue;
      const btCollisionObject* A = m->getBody0();
      const btCollisionObject* B = m->getBody1();
      if (A->getUserIndex() == kQueryObject || B->getUserIndex() == kQueryObject) continue;
      bool asleep = !A->isActive() && !B->isActive();
      for (int k = 0; k < np; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        ColliderState* ca = ColliderOf(A, pt.m_index0);
        ColliderState* cb = ColliderOf(B, pt.m_index1);
        if (!ca || !cb || ca == cb) continue;
        bool trigger = ca->owner->isTrigger() || cb->owner->isTrigger();
        if (pt.getDistance() > (trigger ? 0.0f : kContactDistance)) continue;
        if (!Live(*ca) || !Live(*cb)) continue;
        bool aFirst = ca->order < cb->order;
        auto key =
            aFirst ? std::make_pair(ca->order, cb->order) : std::make_pair(cb->order, ca->order);
        Pair& p = now[key];
        p.a = aFirst ? ca->owner : cb->owner;
        p.b = aFirst ? cb->owner : ca->owner;
        p.trigger = trigger;
        if (trigger) continue;
        // Bullet's normal points from B to A: it is the push A receives.
        Vec3 n = FromBt(pt.m_normalWorldOnB);
        float imp = asleep ? 0.0f : pt.getAppliedImpulse();
        Vec3 pos = FromBt(pt.getPositionWorldOnB());
        Side& sideA = aFirst ? p.sa : p.sb;
        Side& sideB = aFirst ? p.sb : p.sa;
        sideA.impulse += n * imp;
        sideB.impulse -= n * imp;
        sideA.points.push_back({pos, n, pt.getDistance(), imp, ca->owner, cb->owner});
        sideB.points.push_back({pos, -n, pt.getDistance(), imp, cb->owner, ca->owner});
      }
    }
  }

  static bool Live(const ColliderState& c) {
    GameObject* g = c.owner->gameObject();
    if (c.owner->IsDestroying() || g->IsDestroying() || !c.owner->isActiveAndEnabled())
      return false;
    if (c.body && (c.body->owner->IsDestroying() || c.body->owner->gameObject()->IsDestroying()))
      return false;
    return true;
  }

  bool StillHere(const Collider* c) const {
    ColliderState* s = c->state();
    return s && s->world == self && Live(*s);
  }

  enum class Phase { Enter, Stay, Exit };

  static void ForReceivers(Collider* c, const std::function<void(Component*)>& f) {
    GameObject* own = c->gameObject();
    Rigidbody* rb = c->attachedRigidbody();
    GameObject* bodyObj = rb ? rb->gameObject() : nullptr;
    auto run = [&](GameObject* g) {
      if (!g || g->IsDestroying() || !g->activeInHierarchy()) return;
      auto& comps = g->components();
      for (size_t i = 0; i < comps.size(); ++i) {
        Component* comp = comps[i].get();
        if (comp->IsDestroying() || !comp->isActiveAndEnabled()) continue;
        f(comp);
      }
    };
    run(own);
    if (bodyObj != own) run(bodyObj);
  }

  static Collision MakeCollision(Collider* self, Collider* other, const Side& side) {
    Collision col;
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
    col.transform = &col.gameObject->transform();
    col.thisCollider = self;
    col.thisRigidbody = self->attachedRigidbody();
    col.impulse = side.impulse;
    Vec3 va = col.thisRigidbody ? col.thisRigidbody->state()->preVelocity : Vec3{};
    Vec3 vb = col.rigidbody ? col.rigidbody->state()->preVelocity : Vec3{};
    col.relativeVelocity = va - vb;
    col.contacts = side.points;
    return col;
  }

  void Deliver(Pair& p, Phase phase) {
    if (p.trigger) {
      auto fire = [&](Collider* self, Collider* other) {
        ForReceivers(self, [&](Component* c) {
          if (phase == Phase::Enter)
            c->OnTriggerEnter(other);
          else if (phase == Phase::Stay)
            c->OnTriggerStay(other);
          else
            c->OnTriggerExit(other);
        });
      };
      fire(p.a, p.b);
      if (StillHere(p.a) && StillHere(p.b)) fire(p.b, p.a);
      return;
    }
    Collision ca = MakeCollision(p.a, p.b, p.sa);
    Collision cb = MakeCollision(p.b, p.a, p.sb);
    auto fire = [&](Collider* self, const Collision& col) {
      ForReceivers(self, [&](Component* c) {
        if (phase == Phase::Enter)
          c->OnCollisionEnter(col);
        else if (phase == Phase::Stay)
          c->OnCollisionStay(col);
        else
          c->OnCollisionExit(col);
      });
    };
    fire(p.a, ca);
    if (StillHere(p.a) && StillHere(p.b)) fire(p.b, cb);
  }

  void DeliverContacts() {
    std::map<std::pair<uint64_t, uint64_t>, Pair> now;
    Gather(now);
    // Exits first for pairs that parted, then enters and stays in a stable order.
    std::vector<Pair> exits;
    for (auto& [key, p] : pairs)
      if (!now.count(key) && StillHere(p.a) && StillHere(p.b)) exits.push_back(p);
    std::vector<std::pair<Pair, bool>> current;
    for (auto& [key, p] : now) current.push_back({p, pairs.count(key) > 0});
    pairs = std::move(now);
    for (Pair& p : exits) {
      p.sa = {};
      p.sb = {};
      if (StillHere(p.a) && StillHere(p.b)) Deliver(p, Phase::Exit);
    }
    for (auto& [p, stay] : current)
      if (StillHere(p.a) && StillHere(p.b)) Deliver(p, stay ? Phase::Stay : Phase::Enter);
  }

  // -- joints -------------------------------------------------------------------------------

  void BuildJoint(JointState& j) {
    j.dirty = false;
    if (j.constraint) {
      world.removeConstraint(j.constraint.get());
      j.constraint.reset();
    }
    Joint* joint = j.owner;
    if (joint->broken()) return;
    Rigidbody* own = joint->GetComponent<Rigidbody>();
    if (!own || !own->state() || own->state()->world != self) {
      Log::Error("physics: joint on \"" + joint->gameObject()->name +
                 "\" has no body on its object");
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
    auto c =
        b ? std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, *b->body, frameA, frameB)
          : std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, frameA);
    float lo[6], hi[6];
    joint->Limits(lo, hi);
    c->setLinearLowerLimit(btVector3(lo[0], lo[1], lo[2]));
    c->setLinearUpperLimit(btVector3(hi[0], hi[1], hi[2]));
    c->setAngularLowerLimit(btVector3(lo[3] * kDeg2Rad, lo[4] * kDeg2Rad, lo[5] * kDeg2Rad));
    c->setAngularUpperLimit(btVector3(hi[3] * kDeg2Rad, hi[4] * kDeg2Rad, hi[5] * kDeg2Rad));
    float breakAt = std::min(joint->breakForce, joint->breakTorque);
    if (std::isfinite(breakAt)) c->setBreakingImpulseThreshold(std::max(breakAt, 0.0f) * lastStep);
    world.addConstraint(c.get(), true);
    a->body->activate(true);
    if (b) b->body->activate(true);
    j.constraint = std::move(c);
  }

  void SyncJoints() {
    for (JointState* j : joints) {
      // A body that let go of the joint cleared its constraint; a reshaped one needs new frames.
      bool reshaped = j->constraint && (j->a->dirty || (j->b && j->b->dirty));
      if (j->dirty || reshaped) BuildJoint(*j);
    }
  }

  void CheckBrokenJoints() {
    std::vector<Joint*> broke;
    for (JointState* j : joints)
      if (j->constraint && !j->constraint->isEnabled()) broke.push_back(j->owner);
    for (Joint* joint : broke) {
      JointState* j = joint->state();
      // An earlier break handler may have taken this joint out of play (its constraint is gone).
      if (!j->constraint) continue;
      world.removeConstraint(j->constraint.get());
      j->constraint.reset();
      joint->broken_ = true;
      joint->onBreak.Invoke(joint->breakForce);
      Destroy(joint);
    }
  }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
}

PhysicsWorld::~PhysicsWorld() {
  auto& im = *impl_;
  for (JointState* j : im.joints) {
    if (j->constraint) im.world.removeConstraint(j->constraint.get());
    j->constraint.reset();
    j->world = nullptr;
  }
  for (ColliderState* c : im.colliders) {
    im.RemoveOwnObject(*c);
    c->body = nullptr;
    c->mode = ColliderMode::None;
    c->world = nullptr;
  }
  for (BodyState* b : im.bodies) {
    im.RemoveFromDynamics(*b);
    b->attached.clear();
    b->children.clear();
    b->world = nullptr;
  }
}

PhysicsWorld& PhysicsWorld::Get() {
  Engine& e = Engine::Get();
  if (!g_world || e.physics() != g_world.get()) {
    // A new engine: the old world went with the old engine's objects.
    g_world.reset(new PhysicsWorld());
    e.SetPhysics(g_world.get());
  }
  return *g_world;
}

void PhysicsWorld::SetGravity(Vec3 g) {
  if (!g.IsFinite()) {
    Log::Error("physics: refused a gravity that is not a number");
    return;
  }
  gravity_ = g;
  impl_->world.setGravity(physics_detail::ToBt(g));
  for (BodyState* b : impl_->bodies)
    if (b->owner->useGravity()) b->body->setGravity(physics_detail::ToBt(g));
}

void PhysicsWorld::StepWorld(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  auto& im = *impl_;
  im.lastStep = dt;
  im.Sync(true);
  im.SyncJoints();
  im.world.stepSimulation(dt, 0, dt);
  // Parents before children, so a body under another body lands where the solver put it; then
  // note every pose, so only game code moving an object between steps counts as a teleport.
  std::vector<std::pair<int, BodyState*>> byDepth;
  byDepth.reserve(im.bodies.size());
  for (BodyState* b : im.bodies) {
    int depth = 0;
    for (const Transform* t = b->owner->transform()->parent(); t; t = t->parent()) ++depth;
    byDepth.push_back({depth, b});
  }
  std::stable_sort(byDepth.begin(), byDepth.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [depth, b] : byDepth) im.SyncBodyOut(*b);
  for (auto& [depth, b] : byDepth)
    if (depth > 0 && !b->owner->isKinematic()) {
      b->lastPos = b->owner->transform()->position();
      b->lastRot = b->owner->transform()->rotation();
    }
  for (ColliderState* c : im.colliders)
    if (c->mode == ColliderMode::Follower) im.SyncColliderIn(*c);
  im.CheckBrokenJoints();
  im.DeliverContacts();
}

void PhysicsWorld::SyncTransforms() {
  for (BodyState* b : impl_->bodies) b->dirty = true;
  impl_->Sync(true);
  impl_->world.updateAabbs();
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("physics: no such layer pair " + std::to_string(a) + ", " + std::to_string(b));
    return;
  }
  auto& m = impl_->matrix;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  // Pairs already found must be looked at again.
  for (BodyState* bs : impl_->bodies) impl_->CleanPairs(bs->body.get());
  for (ColliderState* c : impl_->colliders) impl_->CleanPairs(c->object.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !impl_->LayersCollide(a, b);
}

size_t PhysicsWorld::BodyCount() const {
  return impl_->bodies.size();
}
size_t PhysicsWorld::ColliderCount() const {
  return impl_->colliders.size();
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

struct QueryFilter {
  int mask;
  bool triggers;
  const Rigidbody* ignore;
  bool Accept(const ColliderState* c) const {
    if (!c) return false;
    if (!((mask >> (c->owner->gameObject()->layer & 31)) & 1)) return false;
    if (c->owner->isTrigger() && !triggers) return false;
    if (ignore && c->body && c->body->owner == ignore) return false;
    return PhysicsWorld::Impl::Live(*c);
  }
};

struct RayCallback : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  bool all = false;
  btVector3 from, to;
  struct Hit {
    float fraction;
    btVector3 normal;
    ColliderState* c;
  };
  std::vector<Hit> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kBodyObject) {
      auto* b = static_cast<BodyState*>(o->getUserPointer());
      return !(filter.ignore && b->owner == filter.ignore) && !b->children.empty();
    }
    if (o->getUserIndex() != kColliderObject) return false;
    // Boxes of their own get an exact slab test: Bullet's convex cast loses rays on big boxes
    // (a road or a wall hundreds of metres long).
    if (o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      auto* c = static_cast<ColliderState*>(o->getUserPointer());
      if (!filter.Accept(c)) return false;
      const auto* box = static_cast<const btBoxShape*>(o->getCollisionShape());
      btVector3 h = box->getHalfExtentsWithMargin();
      const btTransform& t = o->getWorldTransform();
      btVector3 a = t.invXform(from), b = t.invXform(to), d = b - a;
      float tmin = 0, tmax = 1;
      int axis = -1;
      float sign = 0;
      for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-9f) {
          if (a[i] < -h[i] || a[i] > h[i]) return false;
          continue;
        }
        float t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
        float s = -1;
        if (t1 > t2) {
          std::swap(t1, t2);
          s = 1;
        }
        if (t1 > tmin) {
          tmin = t1;
          axis = i;
          sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
      }
      if (axis < 0) return false;  // starts inside: no hit, as for the other shapes
      btVector3 n(0, 0, 0);
      n[axis] = sign;
      auto* self = const_cast<RayCallback*>(this);
      if (!all && tmin >= self->m_closestHitFraction) return false;
      self->hits.push_back({tmin, t.getBasis() * n, c});
      if (!all) self->m_closestHitFraction = tmin;
      return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = PhysicsWorld::Impl::ColliderOf(r.m_collisionObject, index);
    if (!filter.Accept(c)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({static_cast<float>(r.m_hitFraction), n, c});
    m_collisionObject = r.m_collisionObject;
    if (all) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

RaycastHit MakeHit(const RayCallback::Hit& h, Vec3 origin, Vec3 dir, float length) {
  RaycastHit out;
  out.distance = h.fraction * length;
  out.point = origin + dir * out.distance;
  out.normal = FromBt(h.normal).Normalized();
  out.collider = h.c->owner;
  out.rigidbody = h.c->body ? h.c->body->owner : nullptr;
  return out;
}

bool TriggersFor(QueryTriggerInteraction q, bool global) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && global);
}

}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggerInteraction q, const Rigidbody* ignore) {
  if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) return false;
  Vec3 dir = direction.Normalized();
  if (dir.SqrLength() == 0 || maxDistance <= 0) return false;
  float length = std::min(maxDistance, 1e5f);
  impl_->SyncForQuery();
  RayCallback cb;
  cb.filter = {layerMask, TriggersFor(q, queriesHitTriggers), ignore};
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * length);
  impl_->world.rayTest(cb.from, cb.to, cb);
  if (cb.hits.empty()) return false;
  auto best = std::min_element(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) {
    return a.fraction < b.fraction;
  });
  if (hit) *hit = MakeHit(*best, origin, dir, length);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 int layerMask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance)) return out;
  Vec3 dir = direction.Normalized();
  if (dir.SqrLength() == 0 || maxDistance <= 0) return out;
  float length = std::min(maxDistance, 1e5f);
  impl_->SyncForQuery();
  RayCallback cb;
  cb.all = true;
  cb.filter = {layerMask, TriggersFor(q, queriesHitTriggers), nullptr};
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * length);
  impl_->world.rayTest(cb.from, cb.to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) {
    return a.fraction < b.fraction || (a.fraction == b.fraction && a.c->order < b.c->order);
  });
  for (auto& h : cb.hits) out.push_back(MakeHit(h, origin, dir, length));
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, int layerMask,
                                                   QueryTriggerInteraction q) {
  std::vector<Collider*> out;
  if (!centre.IsFinite() || !(radius >= 0) || !std::isfinite(radius)) return out;
  impl_->SyncForQuery();
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  probe.setUserIndex(kQueryObject);
  struct Cb : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    std::set<ColliderState*> found;
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0) return 0;
      bool probeFirst = w0->getCollisionObject()->getUserIndex() == kQueryObject;
      const btCollisionObject* other =
          probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      // A compound's child index rides on the wrapper of the child shape.
      int index = probeFirst ? i1 : i0;
      ColliderState* c = PhysicsWorld::Impl::ColliderOf(other, index);
      if (filter.Accept(c)) found.insert(c);
      return 0;
    }
  } cb;
  cb.filter = {layerMask, TriggersFor(q, queriesHitTriggers), nullptr};
  impl_->world.contactTest(&probe, cb);
  std::vector<ColliderState*> sorted(cb.found.begin(), cb.found.end());
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->order < b->order; });
  for (auto* c : sorted) out.push_back(c->owner);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Registration, used by the components.

namespace physics_detail {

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
  im.RebuildBody(*b);
  if (g_world) g_world->impl().pending = true;
}

void RemoveBody(Rigidbody* rb) {
  BodyState* b = rb->state();
  if (!b || !b->world || b->world != g_world.get()) {
    if (b) b->world = nullptr;
    return;
  }
  auto& im = b->world->impl();
  // Joints on this body let go of it now: the body may be freed before the next step.
  for (JointState* j : im.joints)
    if (j->a == b || j->b == b) {
      if (j->constraint) im.world.removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
      j->dirty = true;
    }
  im.RemoveFromDynamics(*b);
  for (ColliderState* c : std::vector<ColliderState*>(b->attached)) {
    im.ForgetPairs(c->owner);
    im.Detach(*c);
    c->resolveDirty = true;
  }
  std::erase(im.bodies, b);
  im.structureDirty = true;
  b->world = nullptr;
  if (g_world) g_world->impl().pending = true;
}

void AddCollider(Collider* c) {
  PhysicsWorld& w = PhysicsWorld::Get();
  auto& im = w.impl();
  ColliderState* s = c->state();
  if (s->world == &w) return;
  s->world = &w;
  if (s->order == 0) s->order = ++im.nextOrder;
  s->resolveDirty = true;
  s->shapeDirty = true;
  im.colliders.push_back(s);
  im.Resolve(*s);
  if (g_world) g_world->impl().pending = true;
}

void RemoveCollider(Collider* c) {
  ColliderState* s = c->state();
  if (!s || !s->world || s->world != g_world.get()) {
    if (s) s->world = nullptr;
    return;
  }
  auto& im = s->world->impl();
  im.ForgetPairs(c);
  im.Detach(*s);
  std::erase(im.colliders, s);
  s->world = nullptr;
  if (g_world) g_world->impl().pending = true;
}

void ColliderChanged(Collider* c, bool resolve) {
  ColliderState* s = c->state();
  if (!s || !s->world) return;
  s->shapeDirty = true;
  if (resolve) s->resolveDirty = true;
  if (s->body) s->body->dirty = true;
  s->world->impl().pending = true;
}

void AddJoint(Joint* j) {
  PhysicsWorld& w = PhysicsWorld::Get();
  JointState* s = j->state();
  if (s->world == &w) return;
  s->world = &w;
  s->dirty = true;
  w.impl().joints.push_back(s);
  if (g_world) g_world->impl().pending = true;
}

void RemoveJoint(Joint* j) {
  JointState* s = j->state();
  if (!s || !s->world || s->world != g_world.get()) {
    if (s) s->world = nullptr;
    return;
  }
  auto& im = s->world->impl();
  if (s->constraint) im.world.removeConstraint(s->constraint.get());
  s->constraint.reset();
  std::erase(im.joints, s);
  s->world = nullptr;
}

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

Bounds ColliderBounds(const Collider* c) {
  ColliderState* s = c->state();
  if (s && s->world) s->world->impl().SyncForQuery();
  btVector3 lo, hi;
  if (s && s->world && s->object) {
    s->object->getCollisionShape()->getAabb(s->object->getWorldTransform(), lo, hi);
  } else if (s && s->world && s->mode == ColliderMode::Child && s->body && s->shape &&
             s->childIndex >= 0 && !s->body->dirty && s->body->compound &&
             s->childIndex < s->body->compound->getNumChildShapes()) {
    btTransform t =
        s->body->body->getWorldTransform() * s->body->compound->getChildTransform(s->childIndex);
    s->shape->getAabb(t, lo, hi);
  } else {
    return {c->transform()->position(), {}};
  }
  Vec3 a = FromBt(lo), b = FromBt(hi);
  return {(a + b) * 0.5f, (b - a) * 0.5f};
}

}  // namespace physics_detail

}  // namespace dm
