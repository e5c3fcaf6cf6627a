// The physics components: rigid bodies, collider shapes and joints.
#include <cmath>

#include "platform/physics.h"
#include "platform/physics/registration.h"
#include "platform/physics/state.h"

namespace dm {

using namespace physics_detail;

namespace {
bool Finite(float f) {
  return std::isfinite(f);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Rigidbody

Rigidbody::Rigidbody() : state_(std::make_unique<BodyState>()) {
  state_->owner = this;
}
// The world keeps plain pointers to the state, so the body must leave before state_ is freed.
Rigidbody::~Rigidbody() {
  RemoveBody(this);
}

void Rigidbody::OnEnable() {
  AddBody(this);
}
void Rigidbody::OnDisable() {
  RemoveBody(this);
}

namespace {
// Kept out of line: the forces of every wheel at every step pass the check.
[[gnu::noinline, gnu::cold]] bool Refuse(const GameObject* g, const char* what) {
  Log::Error(std::string("physics: refused a ") + what + " that is not a number on \"" +
             (g ? g->name : std::string("?")) + "\"");
  return false;
}
}  // namespace

// Returns false after logging, and the callers then return with nothing changed. One value that is
// not a number would otherwise spread through the solver to other bodies.
bool Rigidbody::Check(Vec3 v, const char* what) const {
  if (v.IsFinite()) [[likely]]
    return true;
  return Refuse(gameObject(), what);
}

namespace {
// Null means the component is not in a world, even if a Bullet body from an earlier time still
// exists. Anything that reads or changes motion goes through here, so SettleVelocity has run
// before the velocity is used.
btRigidBody* Live(const Rigidbody* rb) {
  BodyState* s = rb->state();
  if (!s || !s->world || !s->body) return nullptr;
  SettleVelocity(*s);
  return s->body.get();
}
}  // namespace

// Zero is refused because Bullet takes mass 0 to mean immovable. The value is stored even when the
// body is in no world, and AddBody applies it later through RebuildBody.
void Rigidbody::SetMass(float m) {
  if (!Finite(m) || m <= 0) {
    Log::Error("physics: refused mass " + std::to_string(m) + " on \"" + gameObject()->name + "\"");
    return;
  }
  mass_ = m;
  BodyPropsChanged(this, false);
}
// A bad value leaves the old drag in place. Nothing is passed to Bullet here.
void Rigidbody::SetDrag(float d) {
  if (Finite(d) && d >= 0) drag_ = d;
}
void Rigidbody::SetAngularDrag(float d) {
  if (Finite(d) && d >= 0) angularDrag_ = d;
}
void Rigidbody::SetUseGravity(bool g) {
  useGravity_ = g;
  BodyPropsChanged(this, false);
}
void Rigidbody::SetKinematic(bool k) {
  if (k == kinematic_) return;
  kinematic_ = k;
  if (btRigidBody* b = Live(this)) {
    if (k) {
      // The rebuild does not restore velocity on a kinematic body, so the old speed would stay in
      // the Bullet body and come back when it is made dynamic again.
      b->setLinearVelocity(btVector3(0, 0, 0));
      b->setAngularVelocity(btVector3(0, 0, 0));
    }
    BodyPropsChanged(this, true);
  }
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  ccd_ = m;
  BodyPropsChanged(this, false);
}
void Rigidbody::SetMaxAngularVelocity(float w) {
  if (Finite(w) && w >= 0) maxAngularVelocity_ = w;
}

// A centre that was set shows at once; a computed one is as fresh as the last rebuild.
Vec3 Rigidbody::centerOfMass() const {
  return comSet_ ? com_ : state_->com;
}
void Rigidbody::SetCenterOfMass(Vec3 local) {
  if (!Check(local, "centre of mass")) return;
  comSet_ = true;
  com_ = local;
  // A full rebuild, because the offset of each child in the compound is measured from the centre
  // of mass.
  BodyPropsChanged(this, true);
}
void Rigidbody::ResetCenterOfMass() {
  comSet_ = false;
  BodyPropsChanged(this, true);
}
Vec3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = Live(this)) return FromBt(b->getCenterOfMassPosition());
  return transform()->TransformPoint(centerOfMass());
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = Live(this)) return FromBt(b->getLinearVelocity());
  return {};
}
void Rigidbody::SetVelocity(Vec3 v) {
  if (!Check(v, "velocity")) return;
  if (btRigidBody* b = Live(this)) {
    if (kinematic_) return;
    b->setLinearVelocity(ToBt(v));
    // Setting zero does not wake a sleeping body, so code that zeroes the velocity every frame
    // lets it rest.
    if (v.SqrLength() > 0) b->activate(true);
  }
}
Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = Live(this)) return FromBt(b->getAngularVelocity());
  return {};
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!Check(w, "angular velocity")) return;
  if (btRigidBody* b = Live(this)) {
    if (kinematic_) return;
    b->setAngularVelocity(ToBt(w));
    if (w.SqrLength() > 0) b->activate(true);
  }
}
// Adds the spin at the point to the linear velocity. With velocity (1, 0, 0), spin (0, 0, 2) and a
// point 1 above the centre in y, the spin adds (-2, 0, 0) and the result is (-1, 0, 0). A point
// that is not finite gets the centre's velocity.
Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  if (btRigidBody* b = Live(this)) {
    if (!worldPoint.IsFinite()) return velocity();
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
  }
  return {};
}
Vec3 Rigidbody::GetRelativePointVelocity(Vec3 localPoint) const {
  return GetPointVelocity(transform()->TransformPoint(localPoint));
}

Vec3 Rigidbody::position() const {
  return transform()->position();
}
Quat Rigidbody::rotation() const {
  return transform()->rotation();
}

// A teleport: the transform moves first, then Bullet's two transforms, shifted by the centre of
// mass as in BodyWorld. Setting the interpolation transform too keeps the jump from being blended.
void Rigidbody::SetPosition(Vec3 p) {
  if (!Check(p, "position")) return;
  transform()->SetPosition(p);
  if (btRigidBody* b = Live(this)) {
    Quat q = transform()->rotation();
    btTransform w(ToBt(q), ToBt(p + q * state_->com));
    b->setWorldTransform(w);
    b->setInterpolationWorldTransform(w);
    b->activate(true);
    // The recorded pose matches what Bullet was just given, and a target left by MovePosition is
    // dropped so that it cannot undo this.
    state_->lastPos = transform()->position();
    state_->lastRot = q;
    state_->hasMovePos = false;
  }
}
void Rigidbody::SetRotation(Quat q) {
  if (!q.IsFinite()) {
    Log::Error("physics: refused a rotation that is not a number on \"" + gameObject()->name +
               "\"");
    return;
  }
  transform()->SetRotation(q);
  if (btRigidBody* b = Live(this)) {
    Quat r = transform()->rotation();
    Vec3 p = transform()->position();
    // The turn is about the object's origin, so Bullet's position changes too. With com (0, 1, 0),
    // half a turn about z takes it from 1 above the origin to 1 below.
    btTransform w(ToBt(r), ToBt(p + r * state_->com));
    b->setWorldTransform(w);
    b->setInterpolationWorldTransform(w);
    b->activate(true);
    state_->lastPos = p;
    state_->lastRot = r;
    state_->hasMoveRot = false;
  }
}
// On a kinematic body this stores a target, and a later call replaces an earlier one. Any other
// body is moved at once by SetPosition.
void Rigidbody::MovePosition(Vec3 p) {
  if (!Check(p, "position")) return;
  if (!kinematic_) return SetPosition(p);
  state_->hasMovePos = true;
  state_->movePos = p;
}
void Rigidbody::MoveRotation(Quat q) {
  if (!q.IsFinite()) {
    Log::Error("physics: refused a rotation that is not a number on \"" + gameObject()->name +
               "\"");
    return;
  }
  if (!kinematic_) return SetRotation(q);
  state_->hasMoveRot = true;
  state_->moveRot = q.Normalized();
}

// For f = 10, mass 2 and a step of 0.02, Force adds 0.1 to the velocity, Acceleration 0.2, Impulse
// 5 and VelocityChange 10. The first two gather until the step; the last two act at once.
// Kinematic bodies ignore all four.
void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (!Check(f, "force")) return;
  btRigidBody* b = Live(this);
  if (!b || kinematic_) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(ToBt(f));
      break;
    case ForceMode::Acceleration:
      b->applyCentralForce(ToBt(f * mass_));
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(ToBt(f));
      break;
    case ForceMode::VelocityChange:
      b->setLinearVelocity(b->getLinearVelocity() + ToBt(f));
      break;
  }
}
void Rigidbody::AddRelativeForce(Vec3 localF, ForceMode mode) {
  if (!Check(localF, "force")) return;
  // Rotates without scaling, so the force keeps its length whatever the object's scale.
  AddForce(transform()->rotation() * localF, mode);
}
void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode) {
  if (!Check(f, "force") || !Check(worldPoint, "force position")) return;
  btRigidBody* b = Live(this);
  if (!b || kinematic_) return;
  b->activate(true);
  // Bullet wants the lever arm from the centre of mass, in world axes. A zero arm gives no spin.
  btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b->applyForce(ToBt(f), rel);
      break;
    case ForceMode::Acceleration:
      b->applyForce(ToBt(f * mass_), rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(ToBt(f), rel);
      break;
    case ForceMode::VelocityChange:
      // Multiplying by mass makes the centre's velocity change by exactly f. The spin it causes
      // still depends on the inertia.
      b->applyImpulse(ToBt(f * mass_), rel);
      break;
  }
}
void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
  if (!Check(t, "torque")) return;
  btRigidBody* b = Live(this);
  if (!b || kinematic_) return;
  b->activate(true);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(ToBt(t));
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(ToBt(t));
      break;
    // These two ignore the body's inertia, as their names say.
    case ForceMode::Acceleration:
      // Summed in the state instead of being handed to Bullet, so two calls of 3 about one axis
      // leave 6 pending.
      state_->pendingAngularAccel += t;
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + ToBt(t));
      break;
  }
}
void Rigidbody::AddRelativeTorque(Vec3 localT, ForceMode mode) {
  if (!Check(localT, "torque")) return;
  AddTorque(transform()->rotation() * localT, mode);
}
void Rigidbody::AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!Finite(force) || !Finite(radius) || !Finite(upwardsModifier) ||
      !Check(centre, "explosion centre")) {
    Log::Error("physics: refused an explosion with numbers that are not numbers");
    return;
  }
  btRigidBody* b = Live(this);
  if (!b || kinematic_) return;
  Vec3 at = FromBt(b->getCenterOfMassPosition());
  // The lowered centre affects the direction alone; the falloff below uses the true one. For a
  // body 2 to the side at the same height, a modifier of 2 aims the push 45 degrees upward.
  Vec3 from = centre - Vec3(0, upwardsModifier, 0);
  float dist = Vec3::Distance(at, centre);
  if (radius > 0 && dist > radius) return;
  // The push falls off linearly: force 100 with radius 10 at distance 4 gives 60, and nothing at
  // the rim. A radius of 0 or less means full force at any distance.
  float scale = radius > 0 ? 1.0f - dist / radius : 1.0f;
  Vec3 dir = (at - from).Normalized();
  // A body exactly at the lowered centre has no direction away from it, so it is pushed up.
  if (dir.SqrLength() == 0) dir = Vec3::Up();
  AddForce(dir * (force * scale), mode);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Live(this);
  return b && !kinematic_ && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::Sleep() {
  if (btRigidBody* b = Live(this); b && !kinematic_) {
    // Cleared first, so that the body is at rest when something wakes it.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  }
}
void Rigidbody::WakeUp() {
  if (btRigidBody* b = Live(this)) b->activate(true);
}

// ---------------------------------------------------------------------------------------------
// Colliders

Collider::Collider() : state_(std::make_unique<ColliderState>()) {
  state_->owner = this;
}
Collider::~Collider() {
  RemoveCollider(this);
}
void Collider::OnEnable() {
  AddCollider(this);
}
void Collider::OnDisable() {
  RemoveCollider(this);
}
// For changes of shape or surface, which cannot alter the collider's body or role. SetTrigger asks
// for a new role instead.
void Collider::ShapeChanged() {
  ColliderChanged(this, false);
}

void Collider::SetTrigger(bool t) {
  if (t == trigger_) return;
  trigger_ = t;
  ColliderChanged(this, true);
  if (state_->world) {
    // The shape's role changes: take it out and put it back.
    RemoveCollider(this);
    if (isActiveAndEnabled()) AddCollider(this);
  }
}
void Collider::SetFriction(float f) {
  if (Finite(f) && f >= 0) friction_ = f;
  // Friction and bounciness are copied to Bullet when a body or own object is built, so a new
  // value needs the same marking as a new shape.
  ShapeChanged();
}
void Collider::SetBounciness(float b) {
  if (Finite(b)) bounciness_ = std::clamp(b, 0.0f, 1.0f);
  ShapeChanged();
}
// While registered, the body found by Resolve is the answer. Before that the hierarchy is searched
// upward from the collider's own object for an enabled Rigidbody.
Rigidbody* Collider::attachedRigidbody() const {
  if (state_->world && state_->body) return state_->body->owner;
  if (!gameObject()) return nullptr;
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled())
      return rb;
  return nullptr;
}
Bounds Collider::bounds() const {
  return ColliderBounds(this);
}

namespace {
bool GoodVec(Vec3 v, const char* what, const Collider* c) {
  if (v.IsFinite()) return true;
  Log::Error(std::string("physics: refused a collider ") + what + " that is not a number on \"" +
             (c->gameObject() ? c->gameObject()->name : std::string("?")) + "\"");
  return false;
}
// Zero passes; negative, infinite and not-a-number sizes are logged and the setters keep the old
// value.
bool GoodSize(float f, const char* what, const Collider* c) {
  if (std::isfinite(f) && f >= 0) return true;
  Log::Error(std::string("physics: refused a collider ") + what + " of " + std::to_string(f) +
             " on \"" + (c->gameObject() ? c->gameObject()->name : std::string("?")) + "\"");
  return false;
}
}  // namespace

void BoxCollider::SetCenter(Vec3 c) {
  if (!GoodVec(c, "centre", this)) return;
  center_ = c;
  ShapeChanged();
}
void BoxCollider::SetSize(Vec3 s) {
  if (!GoodVec(s, "size", this) || s.x < 0 || s.y < 0 || s.z < 0) return;
  size_ = s;
  ShapeChanged();
}
void SphereCollider::SetCenter(Vec3 c) {
  if (!GoodVec(c, "centre", this)) return;
  center_ = c;
  ShapeChanged();
}
void SphereCollider::SetRadius(float r) {
  if (!GoodSize(r, "radius", this)) return;
  radius_ = r;
  ShapeChanged();
}
void CapsuleCollider::SetCenter(Vec3 c) {
  if (!GoodVec(c, "centre", this)) return;
  center_ = c;
  ShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
  if (!GoodSize(r, "radius", this)) return;
  radius_ = r;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  if (!GoodSize(h, "height", this)) return;
  height_ = h;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  // Values outside 0 to 2 go to the nearest end, so 7 becomes 2.
  direction_ = std::clamp(axis, 0, 2);
  ShapeChanged();
}
// Everything is checked before anything is stored, so a refused mesh leaves the old one whole.
// With 4 vertices, the valid indices are 0 to 3.
void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
  for (Vec3 v : vertices)
    if (!GoodVec(v, "vertex", this)) return;
  for (int i : triangles)
    if (i < 0 || i >= static_cast<int>(vertices.size())) {
      Log::Error("physics: mesh collider on \"" + gameObject()->name +
                 "\" has a triangle index out of range");
      return;
    }
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  ShapeChanged();
}
void MeshCollider::SetConvex(bool c) {
  convex_ = c;
  ShapeChanged();
}

// ---------------------------------------------------------------------------------------------
// Joints

Joint::Joint() : state_(std::make_unique<JointState>()) {
  state_->owner = this;
}
Joint::~Joint() {
  RemoveJoint(this);
}
void Joint::OnEnable() {
  // A broken joint stays out of the world even when its component is enabled again.
  if (!broken_) AddJoint(this);
}
void Joint::OnDisable() {
  RemoveJoint(this);
}
void Joint::SetConnectedBody(Rigidbody* b) {
  connected_ = b;
  // The Bullet constraint is not touched here; the flag marks it as out of date.
  state_->dirty = true;
}
void Joint::Apply() {
  state_->dirty = true;
}

// Equal limits lock an axis, so all six are held. Entries 0 to 2 are linear and 3 to 5 angular.
void FixedJoint::Limits(float lower[6], float upper[6]) const {
  for (int i = 0; i < 6; ++i) lower[i] = upper[i] = 0;
}

void ConfigurableJoint::Limits(float lower[6], float upper[6]) const {
  auto set = [&](int i, JointMotion m, float lo, float hi) {
    if (m == JointMotion::Locked) {
      lower[i] = upper[i] = 0;
    } else if (m == JointMotion::Limited) {
      // Limits given in the wrong order are swapped: 30 and -10 become -10 to 30. A negative
      // linearLimit of -2 likewise gives -2 to 2.
      lower[i] = std::min(lo, hi);
      upper[i] = std::max(lo, hi);
    } else {
      // A lower limit above the upper one is Bullet's way of marking an axis as free.
      lower[i] = 1;
      upper[i] = -1;
    }
  };
  set(0, xMotion, -linearLimit, linearLimit);
  set(1, yMotion, -linearLimit, linearLimit);
  set(2, zMotion, -linearLimit, linearLimit);
  set(3, angularXMotion, lowAngularXLimit, highAngularXLimit);
  set(4, angularYMotion, -angularYLimit, angularYLimit);
  set(5, angularZMotion, -angularZLimit, angularZLimit);
}

}  // namespace dm
