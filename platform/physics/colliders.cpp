// Colliders in the Bullet world: which body each belongs to, their own objects when they have
// one, and how a Collider joins and leaves the world.
#include <algorithm>

#include "platform/physics/registration.h"
#include "platform/physics/world_impl.h"

namespace dm {

using namespace physics_detail;

// The world holds a plain pointer to the object, so it must be taken out before it is freed. The
// raised generation marks that the set of own objects has changed.
void PhysicsWorld::Impl::RemoveOwnObject(ColliderState& c) {
  if (c.object) {
    ++objectGeneration;
    settled.clear();  // nothing noted of its pairs passes to an object made in its place
    world.removeCollisionObject(c.object.get());
    c.object.reset();
    ResetBroadphaseWhenEmpty();
  }
}

// Undoes both forms of attachment, as a child of a body or as an object of its own. The collider
// stays in the world's list with mode None until Resolve gives it a role. A former body is marked
// dirty because its compound still includes this shape.
void PhysicsWorld::Impl::Detach(ColliderState& c) {
  if (c.body) {
    std::erase(c.body->attached, &c);
    c.body->dirty = true;
  }
  c.body = nullptr;
  RemoveOwnObject(c);
  c.mode = ColliderMode::None;
  c.childIndex = -1;
}

// The nearest registered body wins, starting at the collider's own object. With a chain requested,
// every transform up to the root is recorded with its local pose, which is why the loop goes on
// after a body is found.
BodyState* PhysicsWorld::Impl::FindBody(const Collider* c,
                                        std::vector<ColliderState::Link>* chain) {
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

// A collider without a body is static. One on its body's layer that is not a trigger becomes part
// of the compound; a trigger or one on another layer needs its own object. A solid collider on
// layer 8 under a body on layer 0 is thus a follower.
void PhysicsWorld::Impl::Resolve(ColliderState& c) {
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
  // With body and role unchanged, the existing object or compound membership stays. The chain and
  // layer above have been refreshed all the same.
  if (body == c.body && mode == c.mode && (mode == ColliderMode::Child || c.object)) return;
  Detach(c);
  c.body = body;
  c.mode = mode;
  if (body) {
    body->attached.push_back(&c);
    body->dirty = true;
  }
  // Runs after mode and body are set, since MakeOwnObject reads both. A child gets its shape
  // later, from RebuildBody.
  if (mode != ColliderMode::Child) MakeOwnObject(c);
}

void PhysicsWorld::Impl::MakeOwnObject(ColliderState& c) {
  ++objectGeneration;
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
  // Bullet skips a pair when neither side is active. Staying awake lets followers and triggers
  // keep meeting sleeping bodies.
  if (c.mode == ColliderMode::Follower || c.owner->isTrigger())
    c.object->setActivationState(DISABLE_DEACTIVATION);
  c.object->setWorldTransform(ColliderWorldPose(c));
  c.lastPos = t->position();
  c.lastRot = t->rotation();
  // With the default group and a full mask, the filter bits exclude no pair among these objects,
  // not even two static ones.
  world.addCollisionObject(c.object.get(), btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
  if (c.body) {
    const Transform* bt = c.body->owner->transform();
    c.relative = MakeTransform(bt->position(), bt->rotation()).inverse() * ColliderWorldPose(c);
  }
}

// ---------------------------------------------------------------------------------------------
// Registration, used by the components.

namespace physics_detail {

void AddCollider(Collider* c) {
  PhysicsWorld& w = PhysicsWorld::Get();
  auto& im = w.impl();
  ColliderState* s = c->state();
  if (s->world == &w) return;
  s->world = &w;
  // The order is given once and kept when the collider is disabled and enabled again. 0 means none
  // yet, so the first number given is 1.
  if (s->order == 0) s->order = ++im.nextOrder;
  s->resolveDirty = true;
  s->shapeDirty = true;
  im.colliders.push_back(s);
  im.Resolve(*s);
  if (PhysicsWorld* cw = CurrentWorld()) cw->impl().pending = true;
}

void RemoveCollider(Collider* c) {
  ColliderState* s = c->state();
  if (!s || !s->world || s->world != CurrentWorld()) {
    if (s) s->world = nullptr;
    return;
  }
  auto& im = s->world->impl();
  // The pairs are dropped while the collider is still attached and registered; Detach then takes
  // away its body and object.
  im.ForgetPairs(c);
  im.Detach(*s);
  std::erase(im.colliders, s);
  s->world = nullptr;
  if (PhysicsWorld* cw = CurrentWorld()) cw->impl().pending = true;
}

// Only marks what is out of date, so several changes in a row cost one rebuild. Pass resolve when
// the change can alter the collider's body or role.
void ColliderChanged(Collider* c, bool resolve) {
  ColliderState* s = c->state();
  if (!s || !s->world) return;
  s->shapeDirty = true;
  if (resolve) s->resolveDirty = true;
  if (s->body) s->body->dirty = true;
  s->world->impl().pending = true;
}

// Pending changes are brought in first. An own object answers directly; a child combines its
// body's transform with its slot in the compound, which exists even when the body uses the bare
// shape. Otherwise the result is a zero-sized box at the object's position.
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
  // The second value is the half size: corners at x = 1 and x = 5 give centre 3 and extent 2.
  return {(a + b) * 0.5f, (b - a) * 0.5f};
}

}  // namespace physics_detail

}  // namespace dm
