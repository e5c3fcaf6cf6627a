// Contacts and triggers: which pairs may touch, the pairs of each step and their delivery as
// enter, stay and exit to the components.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "platform/physics/world_impl.h"

namespace dm {

using namespace physics_detail;

namespace {

// A contact counts while its points are this close (Bullet keeps points a little apart too).
constexpr float kContactDistance = 0.01f;

}  // namespace

bool PhysicsWorld::Impl::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                 btBroadphaseProxy* p1) const {
  auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
  if (a->getUserIndex() == kQueryObject || b->getUserIndex() == kQueryObject) return true;
  BodyState* ba = BodyOf(a);
  BodyState* bb = BodyOf(b);
  if (ba == bb) return false;  // static with static, or two pieces of one body
  if (IsTriggerObject(a) && IsTriggerObject(b)) return false;
  return LayersCollide(LayerOf(a), LayerOf(b));
}

// A body with no collider of its own (a figure's bone riding in a car): its placeholder meets
// nothing anyone hears of, and the solver passes it by.
bool PhysicsWorld::Impl::Bare(const btCollisionObject* o) {
  return o->getUserIndex() == kBodyObject &&
         static_cast<const BodyState*>(o->getUserPointer())->children.empty();
}

namespace {

// Two points alike in all but their age (which only counts the steps they have lived).
bool SamePoint(const btManifoldPoint& x, const btManifoldPoint& y) {
  auto same = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
  return same(x.m_localPointA, y.m_localPointA) && same(x.m_localPointB, y.m_localPointB) &&
         same(x.m_positionWorldOnB, y.m_positionWorldOnB) &&
         same(x.m_positionWorldOnA, y.m_positionWorldOnA) &&
         same(x.m_normalWorldOnB, y.m_normalWorldOnB) && same(x.m_distance1, y.m_distance1) &&
         same(x.m_combinedFriction, y.m_combinedFriction) &&
         same(x.m_combinedRollingFriction, y.m_combinedRollingFriction) &&
         same(x.m_combinedSpinningFriction, y.m_combinedSpinningFriction) &&
         same(x.m_combinedRestitution, y.m_combinedRestitution) &&
         same(x.m_partId0, y.m_partId0) && same(x.m_partId1, y.m_partId1) &&
         same(x.m_index0, y.m_index0) && same(x.m_index1, y.m_index1) &&
         same(x.m_userPersistentData, y.m_userPersistentData) &&
         same(x.m_contactPointFlags, y.m_contactPointFlags) &&
         same(x.m_appliedImpulse, y.m_appliedImpulse) && same(x.m_prevRHS, y.m_prevRHS) &&
         same(x.m_appliedImpulseLateral1, y.m_appliedImpulseLateral1) &&
         same(x.m_appliedImpulseLateral2, y.m_appliedImpulseLateral2) &&
         same(x.m_contactMotion1, y.m_contactMotion1) &&
         same(x.m_contactMotion2, y.m_contactMotion2) && same(x.m_contactCFM, y.m_contactCFM) &&
         same(x.m_contactERP, y.m_contactERP) && same(x.m_frictionCFM, y.m_frictionCFM) &&
         same(x.m_lateralFrictionDir1, y.m_lateralFrictionDir1) &&
         same(x.m_lateralFrictionDir2, y.m_lateralFrictionDir2);
}

template <class Points>
bool SamePoints(const btPersistentManifold& m, int count, const Points& points) {
  if (m.getNumContacts() != count) return false;
  for (int i = 0; i < count; ++i)
    if (!SamePoint(m.getContactPoint(i), points[i])) return false;
  return true;
}

bool SamePose(const btTransform& x, const btTransform& y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

}  // namespace

// Bullet's own pass over a pair, less two kinds of work that cannot change what it finds.
// - A bare body's pairs: their contacts are never read, and every change of a body's colliders
//   takes it out of the world and so drops its pairs. The pair and its manifold still come and
//   go as before (the order of the manifolds is the solver's order); only a pair whose manifold
//   is made and that can make no other (a compound makes one for each piece it comes near) is
//   passed by.
// - A pair of a shape and a triangle mesh (a crate's trigger on the road, a barrel asleep on
//   it) whose last working out left its points as they were: while neither pose changes and
//   nothing else (the solver, for a body awake) has changed the points since, working it out
//   again gives the same points once more (all it would change is their age).
void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d,
                                      const btDispatcherInfo& info) {
  if (!pair.m_algorithm) return btCollisionDispatcher::defaultNearCallback(pair, d, info);
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const btCollisionShape* sa = a->getCollisionShape();
  const btCollisionShape* sb = b->getCollisionShape();
  if (sa->isCompound() || sb->isCompound())
    return btCollisionDispatcher::defaultNearCallback(pair, d, info);
  static thread_local btManifoldArray made;
  made.resize(0);
  pair.m_algorithm->getAllContactManifolds(made);
  if (made.size() > 0 && (Bare(a) || Bare(b))) return;
  const bool meshPair =
      (sa->isConvex() && sb->isConcave()) || (sa->isConcave() && sb->isConvex());
  if (made.size() != 1 || !meshPair || !d.needsCollision(a, b))
    return btCollisionDispatcher::defaultNearCallback(pair, d, info);
  const btPersistentManifold* m = made[0];
  Impl* im = static_cast<Dispatcher&>(d).impl;
  auto found = im->settled.find(m);
  if (found != im->settled.end()) {
    const Settled& s = found->second;
    if (s.still && s.a == a && s.b == b && s.step == info.m_timeStep &&
        SamePose(s.ta, a->getWorldTransform()) && SamePose(s.tb, b->getWorldTransform()) &&
        SamePoints(*m, s.count, s.points))
      return;
  }
  Settled& s = im->settled[m];
  int before = m->getNumContacts();
  btManifoldPoint was[MANIFOLD_CACHE_SIZE];
  for (int i = 0; i < before; ++i) was[i] = m->getContactPoint(i);
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  s.still = SamePoints(*m, before, was);
  s.a = a;
  s.b = b;
  s.ta = a->getWorldTransform();
  s.tb = b->getWorldTransform();
  s.step = info.m_timeStep;
  s.count = m->getNumContacts();
  for (int i = 0; i < s.count; ++i) s.points[i] = m->getContactPoint(i);
}

void PhysicsWorld::Impl::PruneSettled() {
  int n = dispatcher.getNumManifolds();
  if (settled.size() <= 64 || settled.size() <= 2 * static_cast<size_t>(n)) return;
  std::unordered_map<const btPersistentManifold*, Settled> live;
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (auto it = settled.find(m); it != settled.end()) live.emplace(m, it->second);
  }
  settled = std::move(live);
}

void PhysicsWorld::Impl::CleanPairs(btCollisionObject* o) {
  if (o && o->getBroadphaseHandle())
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(),
                                                              &dispatcher);
}

// Drops every pair a collider is in, with no exit on either side.
void PhysicsWorld::Impl::ForgetPairs(const Collider* c) {
  std::erase_if(pairs, [c](const KeyedPair& k) { return k.pair.a == c || k.pair.b == c; });
}

void PhysicsWorld::Impl::Gather(std::vector<KeyedPair>& now) {
  now.clear();
  auto entry = [&now](PairKey key) -> Pair& {
    for (KeyedPair& k : now)
      if (k.key == key) return k.pair;
    return now.emplace_back(KeyedPair{key, {}}).pair;
  };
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
      Pair& p = entry(key);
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
  std::sort(now.begin(), now.end(),
            [](const KeyedPair& x, const KeyedPair& y) { return x.key < y.key; });
}

bool PhysicsWorld::Impl::StillHere(const Collider* c) const {
  ColliderState* s = c->state();
  return s && s->world == self && Live(*s);
}

void PhysicsWorld::Impl::ForReceivers(Collider* c, uint8_t kind,
                                      const std::function<void(Component*)>& f) {
  GameObject* own = c->gameObject();
  Rigidbody* rb = c->attachedRigidbody();
  GameObject* bodyObj = rb ? rb->gameObject() : nullptr;
  auto run = [&](GameObject* g) {
    if (!g || g->IsDestroying() || !g->activeInHierarchy()) return;
    auto& comps = g->components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* comp = comps[i].get();
      if (!comp->Handles(kind) || comp->IsDestroying() || !comp->isActiveAndEnabled()) continue;
      f(comp);
    }
  };
  run(own);
  if (bodyObj != own) run(bodyObj);
}

Collision PhysicsWorld::Impl::MakeCollision(Collider* self, Collider* other, Side& side) {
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
  col.contacts = std::move(side.points);
  return col;
}

void PhysicsWorld::Impl::Deliver(Pair& p, Phase phase) {
  if (p.trigger) {
    auto fire = [&](Collider* self, Collider* other) {
      ForReceivers(self, detail::kTriggerHandler, [&](Component* c) {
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
    ForReceivers(self, detail::kCollisionHandler, [&](Component* c) {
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

void PhysicsWorld::Impl::DeliverContacts() {
  std::vector<KeyedPair>& now = gathered;
  Gather(now);
  auto byKey = [](const KeyedPair& k, const PairKey& key) { return k.key < key; };
  auto holds = [&byKey](const std::vector<KeyedPair>& list, const PairKey& key) {
    auto it = std::lower_bound(list.begin(), list.end(), key, byKey);
    return it != list.end() && it->key == key;
  };
  // Exits first for pairs that parted, then enters and stays in a stable order.
  std::vector<Pair> exits;
  for (KeyedPair& k : pairs)
    if (!holds(now, k.key) && StillHere(k.pair.a) && StillHere(k.pair.b)) exits.push_back(k.pair);
  std::vector<std::pair<Pair, bool>> current;
  current.reserve(now.size());
  // What is kept for the next step is who met whom: the contacts go on to be delivered.
  for (KeyedPair& k : now) current.push_back({std::move(k.pair), holds(pairs, k.key)});
  pairs.swap(now);
  now.clear();
  for (Pair& p : exits) {
    p.sa = {};
    p.sb = {};
    if (StillHere(p.a) && StillHere(p.b)) Deliver(p, Phase::Exit);
  }
  for (auto& [p, stay] : current)
    if (StillHere(p.a) && StillHere(p.b)) Deliver(p, stay ? Phase::Stay : Phase::Enter);
}

}  // namespace dm
