// The world: one per engine, hooked into the engine's fixed step; the step's order, gravity and
// the layers' collision matrix.
#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace dm {

using namespace physics_detail;

namespace {

std::unique_ptr<PhysicsWorld> g_world;

// The world belongs to one engine's run. The old engine's objects left it as they went, so it
// is empty by the time a new engine is made.
void DropWorld() {
  g_world.reset();
}

// Parents before children: sorted by depth and otherwise kept in order as they come, counted
// out depth by depth.
void SortByDepth(PhysicsWorld::Impl& im) {
  std::vector<std::pair<int, BodyState*>>& byDepth = im.byDepth;
  std::vector<size_t>& starts = im.depthStarts;
  byDepth.assign(im.bodies.size(), {0, nullptr});
  starts.assign(1, 0);
  for (size_t i = 0; i < im.bodies.size(); ++i) {
    int depth = 0;
    for (const Transform* t = im.bodies[i]->owner->transform()->parent(); t; t = t->parent())
      ++depth;
    byDepth[i].first = depth;
    const size_t slot = static_cast<size_t>(depth) + 1;
    if (starts.size() <= slot) starts.resize(slot + 1, 0);
    ++starts[slot];
  }
  for (size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
  std::vector<std::pair<int, BodyState*>>& sorted = im.byDepthSorted;
  sorted.resize(byDepth.size());
  for (size_t i = 0; i < byDepth.size(); ++i)
    sorted[starts[static_cast<size_t>(byDepth[i].first)]++] = {byDepth[i].first, im.bodies[i]};
  byDepth.swap(sorted);
}

}  // namespace

PhysicsWorld* physics_detail::CurrentWorld() {
  return g_world.get();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
}

PhysicsWorld::~PhysicsWorld() {
  auto& im = *impl_;
  for (JointState* j : im.joints) {
    im.UnplaceJoint(*j);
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
  static const bool registered = (RegisterEngineReset(&DropWorld), true);
  (void)registered;
  Engine& e = Engine::Get();
  if (!g_world || e.physics() != g_world.get()) {
    // First use in this engine's run, or the engine was handed another stepper.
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
  // What Bullet does for the kinematic bodies in its world, for those kept out of it: their
  // velocities come from this step's move, worked out if anyone asks.
  for (BodyState* b : im.bodies)
    if (b->parked) {
      b->dueFrom = b->body->getInterpolationWorldTransform();
      b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
      b->dueStep = dt;
      b->velocityDue = true;
    }
  im.world.stepSimulation(dt, 0, dt);
  im.PruneSettled();
  // Parents before children, so a body under another body lands where the solver put it; then
  // note every pose, so only game code moving an object between steps counts as a teleport.
  std::vector<std::pair<int, BodyState*>>& byDepth = im.byDepth;
  const bool engine = Engine::Exists();
  const uint64_t tree = engine ? Engine::Get().treeChanges() : 0;
  if (!engine || im.sortedAtBodies != im.bodiesChanged || im.sortedAtTree != tree) {
    im.sortedAtBodies = im.bodiesChanged;
    im.sortedAtTree = tree;
    SortByDepth(im);
  }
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

}  // namespace dm
