// Queries: rays and overlaps against the world as it stands after the last sync.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/physics/world_impl.h"

namespace dm {

using namespace physics_detail;

Transform* RaycastHit::transform() const {
  if (rigidbody) return rigidbody->transform();
  return collider ? collider->transform() : nullptr;
}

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
  std::vector<Hit> hits;  // every hit when asked for all; else only the nearest, in `best`
  Hit best{};
  bool any = false;
  void Add(const Hit& h) {
    if (all) {
      hits.push_back(h);
    } else if (!any || h.fraction < best.fraction) {
      // The first of equally near hits stays, as the nearest of a list would.
      best = h;
      any = true;
    }
  }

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
      self->Add({tmin, t.getBasis() * n, c});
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
    Add({static_cast<float>(r.m_hitFraction), n, c});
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
  if (!cb.any) return false;
  if (hit) *hit = MakeHit(cb.best, origin, dir, length);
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

}  // namespace dm
