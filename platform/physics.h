// Rigid-body physics for the game: bodies, colliders, joints, layers, queries and contacts.
//
// What the game may rely on (tests/platform/physics_test.cpp proves each point):
// - Units are metres, kilograms and seconds; y is up, z forward (see platform/math.h for the
//   Euler convention). Angular velocities are in radians per second, as the physics keeps them.
// - The engine's fixed step drives the world: every component's OnFixedStep runs, then the
//   world steps once by the fixed step, then contacts and triggers are delivered. No game code
//   talks to the physics library underneath.
// - Poses go both ways. Before each step, kinematic bodies and colliders without a body take
//   their object's pose, and a dynamic body whose object was moved by game code is teleported
//   there (its velocity kept). After each step, dynamic bodies write their pose back.
//   Queries between steps see the poses of the last step plus colliders added since; call
//   PhysicsWorld::SyncTransforms() to push moved objects at once.
// - A collider belongs to the nearest enabled Rigidbody on its object or an ancestor; every
//   collider of a body moves with it. Colliders without a body are static.
// - Contacts: OnCollisionEnter in the first step two solid colliders touch, OnCollisionStay in
//   each further step, OnCollisionExit in the first step they no longer touch. Each carries the
//   total impulse the receiving side got in that step (N·s, summed over the contact points),
//   the points with their normals (pointing towards the receiver), the relative velocity before
//   the step (receiver minus other), and the other collider with its body. They go to the
//   components of the collider's object and, when it differs, of its body's object.
// - Triggers: OnTriggerEnter/Stay/Exit(other collider) on both sides when a trigger overlaps
//   another collider and at least one side has a body. A trigger never pushes anything.
// - A collider that is destroyed, disabled or deactivated leaves silently: no exit on either
//   side. Pairs whose layers the collision matrix ignores never touch.
// - Bad numbers (NaN or infinite forces, velocities, poses, masses) are refused with one error
//   line and never reach the solver.
// - Each Engine has its own world and layer names: a new Engine in the same process starts
//   exactly like a fresh process (no bodies, default gravity and matrix, built-in names only).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace dm {

class Rigidbody;
class Collider;
class PhysicsWorld;

namespace physics_detail {
struct BodyState;
struct ColliderState;
struct JointState;
}  // namespace physics_detail

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
enum class CollisionDetectionMode {
  Discrete,
  Continuous,
  ContinuousDynamic,
  ContinuousSpeculative
};
// Whether queries see triggers. UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// ---------------------------------------------------------------------------------------------
// The 32 layers. Layer 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI";
// content names the others (SetLayerName) before the scenes use them. The names belong to the
// engine's run: every new Engine starts with the built-in names only.
namespace LayerMask {
constexpr int kLayerCount = 32;
// -1 for an unknown name.
int NameToLayer(std::string_view name);
// Empty for an unnamed layer.
std::string LayerToName(int layer);
// Names a layer; false (and one error line) for a bad index or a name already used elsewhere.
bool SetLayerName(int layer, const std::string& name);
// Bit mask of the named layers; unknown names add nothing.
int GetMask(std::initializer_list<std::string_view> names);
}  // namespace LayerMask

namespace Physics {
constexpr int kAllLayers = -1;
// Every layer but "Ignore Raycast".
constexpr int kDefaultRaycastLayers = ~(1 << 2);
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}  // namespace Physics

// ---------------------------------------------------------------------------------------------

struct ContactPoint {
  Vec3 point;
  Vec3 normal;           // towards the receiving collider
  float separation = 0;  // negative while penetrating
  float impulse = 0;     // N·s along the normal in this step
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// One side's view of a contact pair in one step. Pointers are valid during the callback.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // its body, or null for a static collider
  GameObject* gameObject = nullptr;  // the other body's object, else the other collider's
  Transform* transform = nullptr;    // that object's transform
  Collider* thisCollider = nullptr;
  Rigidbody* thisRigidbody = nullptr;
  Vec3 impulse;           // received by this side in the step, N·s
  Vec3 relativeVelocity;  // this side minus the other, before the step, m/s
  std::vector<ContactPoint> contacts;
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform() const;
};

// ---------------------------------------------------------------------------------------------

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  // Positive and finite; anything else is refused.
  void SetMass(float m);
  // Linear and angular drag: each step the velocity is divided by (1 + drag × step).
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool k);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }
  CollisionDetectionMode collisionDetectionMode() const { return ccd_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);
  // Spin cap, radians per second (7 by default).
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float w);

  // Centre of mass in the object's local space. Until set it follows the colliders.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // rad/s, world space
  void SetAngularVelocity(Vec3 w);
  Vec3 GetPointVelocity(Vec3 worldPoint) const;
  Vec3 GetRelativePointVelocity(Vec3 localPoint) const;

  // The body's pose (its object's origin).
  Vec3 position() const;
  Quat rotation() const;
  // Teleports body and object at once (velocity kept).
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  // Kinematic bodies travel there during the next step (pushing what is in the way); dynamic
  // bodies are teleported.
  void MovePosition(Vec3 p);
  void MoveRotation(Quat q);

  void AddForce(Vec3 f, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 localF, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 t, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vec3 localT, ForceMode mode = ForceMode::Force);
  // Pushes away from `centre` with force × (1 − distance / radius) (nothing beyond the radius);
  // the push acts as if the centre sat `upwardsModifier` lower, which lifts the body.
  void AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

  physics_detail::BodyState* state() const { return state_.get(); }

 private:
  friend class PhysicsWorld;
  bool Check(Vec3 v, const char* what) const;
  float mass_ = 1, drag_ = 0, angularDrag_ = 0.05f, maxAngularVelocity_ = 7;
  bool useGravity_ = true, kinematic_ = false;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode ccd_ = CollisionDetectionMode::Discrete;
  bool comSet_ = false;
  Vec3 com_;
  std::unique_ptr<physics_detail::BodyState> state_;
};

// Base of the collider shapes. Sizes are in the object's local space (scaled by its scale).
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool t);
  // Surface friction (0.6) and bounciness (0) for solid contacts.
  float friction() const { return friction_; }
  void SetFriction(float f);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float b);
  // The body this collider moves with, or null when static.
  Rigidbody* attachedRigidbody() const;
  // World axis-aligned bounds (empty at the object's position when not in the world).
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;

  physics_detail::ColliderState* state() const { return state_.get(); }

 protected:
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  bool trigger_ = false;
  float friction_ = 0.6f, bounciness_ = 0;
  std::unique_ptr<physics_detail::ColliderState> state_;
};

class BoxCollider final : public Collider {
 public:
  Vec3 center() const { return center_; }
  Vec3 size() const { return size_; }
  void SetCenter(Vec3 c);
  void SetSize(Vec3 s);

 private:
  Vec3 center_;
  Vec3 size_ = Vec3::One();
};

class SphereCollider final : public Collider {
 public:
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(Vec3 c);
  void SetRadius(float r);

 private:
  Vec3 center_;
  float radius_ = 0.5f;
};

// A capsule along the local axis `direction` (0 x, 1 y, 2 z); height includes the caps.
class CapsuleCollider final : public Collider {
 public:
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void SetCenter(Vec3 c);
  void SetRadius(float r);
  void SetHeight(float h);
  void SetDirection(int axis);

 private:
  Vec3 center_;
  float radius_ = 0.5f, height_ = 2;
  int direction_ = 1;
};

// Triangles (indices into vertices, three per triangle) in the object's local space. Convex
// meshes use the hull of the vertices. A triangle mesh on a moving body moves as its hull.
class MeshCollider final : public Collider {
 public:
  void SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
  bool convex() const { return convex_; }
  void SetConvex(bool c);
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<int> triangles_;
  bool convex_ = false;
};

// ---------------------------------------------------------------------------------------------
// Joints tie the body on their object to `connectedBody` (or to the world when none). They are
// built when enabled; after changing settings call Apply(). A joint whose break force or torque
// is exceeded in a step breaks: `broken` turns true, onBreak fires and the joint is removed.

enum class JointMotion { Locked, Limited, Free };

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  Rigidbody* connectedBody() const { return connected_.get(); }
  void SetConnectedBody(Rigidbody* b);
  Vec3 anchor;                             // on this body, local space
  float breakForce = Physics::kInfinity;   // N
  float breakTorque = Physics::kInfinity;  // N·m
  bool broken() const { return broken_; }
  Event<float> onBreak;  // the break force reached

  void Apply();
  void OnEnable() override;
  void OnDisable() override;

  physics_detail::JointState* state() const { return state_.get(); }

 protected:
  friend class PhysicsWorld;
  // Per axis: linear x, y, z then angular x, y, z; lower > upper means free.
  virtual void Limits(float lower[6], float upper[6]) const = 0;
  Ref<Rigidbody> connected_;
  bool broken_ = false;
  std::unique_ptr<physics_detail::JointState> state_;
};

class FixedJoint final : public Joint {
 protected:
  void Limits(float lower[6], float upper[6]) const override;
};

// Three linear and three angular motions, each locked, limited or free. Linear limits are in
// metres either way of the anchor; angular ones in degrees.
class ConfigurableJoint final : public Joint {
 public:
  JointMotion xMotion = JointMotion::Free, yMotion = JointMotion::Free, zMotion = JointMotion::Free;
  JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
              angularZMotion = JointMotion::Free;
  float linearLimit = 0;
  float lowAngularXLimit = 0, highAngularXLimit = 0;
  float angularYLimit = 0, angularZLimit = 0;

 protected:
  void Limits(float lower[6], float upper[6]) const override;
};

// ---------------------------------------------------------------------------------------------
// The world: one per engine, made on first use and hooked into the engine's fixed step. A new
// Engine starts without one, so its world has the default gravity, collision matrix and settings.

class PhysicsWorld final : public PhysicsStepper {
 public:
  // The current engine's world (made and hooked on first use).
  static PhysicsWorld& Get();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec3 gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  bool queriesHitTriggers = true;

  void StepWorld(float dt) override;
  // Pushes moved objects and changed shapes into the world now.
  void SyncTransforms();

  // Collision matrix between layers (every pair collides at first).
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  // Nearest hit along the ray within maxDistance; `ignore` skips one body's colliders (a car's
  // own wheels use it). A zero direction hits nothing.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
               float maxDistance = Physics::kInfinity,
               int layerMask = Physics::kDefaultRaycastLayers,
               QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
               const Rigidbody* ignore = nullptr);
  // The nearest hit of each of `count` rays, as Raycast gives it (hits[i] set where hit[i]),
  // with one look-up of the world for them all: for rays near one another, as a car's wheels or
  // its look ahead. Where two colliders are hit equally near, either may be the one given.
  struct Ray {
    Vec3 origin, direction;
    float maxDistance = Physics::kInfinity;
  };
  // What RaycastEach keeps for a caller that asks about the same part of the world step after
  // step (a car's wheels, its look ahead): the triangles of each mesh around the last rays, found
  // again only once the rays leave that area. The answers stay the same.
  struct RayCache {
    // How much wider than the rays an area is, in metres across and up: more than the rays
    // move in a step, so that it lasts a few.
    float across = 1.5f, up = 0.3f;
    struct Leaf {
      int node;               // in the mesh's tree
      uint16_t lo[3], hi[3];  // its box on the tree's grid
    };
    struct Area {
      const void* object = nullptr;  // the mesh's collision object
      uint64_t generation = 0;
      Vec3 lo, hi;               // in the mesh's own space
      std::vector<Leaf> leaves;  // in the tree's order
    };
    std::vector<Area> areas;
  };
  void RaycastEach(const Ray* rays, int count, RaycastHit* hits, bool* hit,
                   int layerMask = Physics::kDefaultRaycastLayers,
                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal,
                   const Rigidbody* ignore = nullptr, RayCache* cache = nullptr);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(
      Vec3 origin, Vec3 direction, float maxDistance = Physics::kInfinity,
      int layerMask = Physics::kDefaultRaycastLayers,
      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Colliders touching the sphere, in creation order.
  std::vector<Collider*> OverlapSphere(
      Vec3 centre, float radius, int layerMask = Physics::kAllLayers,
      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  size_t BodyCount() const;
  size_t ColliderCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  PhysicsWorld();
  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0, -9.81f, 0};
};

// Short forms over the current world.
namespace Physics {
inline bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
                    float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
  return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, layerMask, q);
}
inline std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction,
                                          float maxDistance = kInfinity,
                                          int layerMask = kDefaultRaycastLayers) {
  return PhysicsWorld::Get().RaycastAll(origin, direction, maxDistance, layerMask);
}
inline std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, int layerMask = kAllLayers) {
  return PhysicsWorld::Get().OverlapSphere(centre, radius, layerMask);
}
inline void IgnoreLayerCollision(int a, int b, bool ignore = true) {
  PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore);
}
inline void SyncTransforms() {
  PhysicsWorld::Get().SyncTransforms();
}
}  // namespace Physics

}  // namespace dm
