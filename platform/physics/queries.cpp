// Queries: rays and overlaps against the world as it stands after the last sync.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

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
  QueryFilter filter{};
  bool all = false;
  btVector3 from{0, 0, 0}, to{0, 0, 0};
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
    // A collider of its own whose hits would all be turned away is not tested at all.
    auto* c = static_cast<ColliderState*>(o->getUserPointer());
    if (!filter.Accept(c)) return false;
    // Boxes of their own get an exact slab test: Bullet's convex cast loses rays on big boxes
    // (a road or a wall hundreds of metres long).
    if (o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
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

namespace {

// The objects whose bounds touch a box, from the broadphase.
struct Gather : btBroadphaseAabbCallback {
  std::vector<btCollisionObject*> objects;
  bool process(const btBroadphaseProxy* proxy) override {
    objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// How many nodes a quantized mesh tree has: protected in Bullet, reached through a class of ours.
struct BvhAccess : btQuantizedBvh {
  static constexpr auto nodeCount = &BvhAccess::m_curNodeIndex;
};

// One ray against a mesh's triangles with Bullet's own triangle test, handing each hit on as the
// world's ray test does.
struct TriangleRay : btTriangleRaycastCallback {
  RayCallback* result;
  const btCollisionObject* object;
  TriangleRay(const btVector3& from, const btVector3& to, RayCallback* r,
              const btCollisionObject* o)
      : btTriangleRaycastCallback(from, to, r->m_flags), result(r), object(o) {}
  btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part,
                     int triangle) override {
    btCollisionWorld::LocalShapeInfo shape;
    shape.m_shapePart = part;
    shape.m_triangleIndex = triangle;
    btVector3 normal = object->getWorldTransform().getBasis() * normalLocal;
    btCollisionWorld::LocalRayResult hit(object, &shape, normal, fraction);
    return result->addSingleResult(hit, true);
  }
};

// A tree node's triangle read from the mesh and handed to the ray, as the mesh's ray test does.
// The mesh's arrays are looked up once per part for all the triangles of a query and let go at
// its end.
struct NodeTriangle : btNodeOverlapCallback {
  btStridingMeshInterface* mesh;
  btTriangleCallback* ray;
  struct Arrays {
    int part = -1;
    const unsigned char* vertices = nullptr;
    const unsigned char* indexBase = nullptr;
    int count = 0, stride = 0, indexStride = 0, faces = 0;
    PHY_ScalarType type = PHY_FLOAT, indexType = PHY_INTEGER;
  };
  Arrays* arrays;
  NodeTriangle(btStridingMeshInterface* m, btTriangleCallback* r, Arrays* a)
      : mesh(m), ray(r), arrays(a) {}
  void processNode(int part, int index) override {
    Arrays& a = *arrays;
    if (a.part != part) {
      if (a.part >= 0) mesh->unLockReadOnlyVertexBase(a.part);
      mesh->getLockedReadOnlyVertexIndexBase(&a.vertices, a.count, a.type, a.stride, &a.indexBase,
                                             a.indexStride, a.faces, a.indexType, part);
      a.part = part;
    }
    const auto* face = reinterpret_cast<const unsigned int*>(a.indexBase + index * a.indexStride);
    const btVector3& scaling = mesh->getScaling();
    btVector3 t[3];
    for (int j = 2; j >= 0; j--) {
      int v = a.indexType == PHY_SHORT     ? reinterpret_cast<const unsigned short*>(face)[j]
              : a.indexType == PHY_INTEGER ? static_cast<int>(face[j])
                                           : reinterpret_cast<const unsigned char*>(face)[j];
      if (a.type == PHY_FLOAT) {
        const auto* p = reinterpret_cast<const float*>(a.vertices + v * a.stride);
        t[j] = btVector3(p[0] * scaling.getX(), p[1] * scaling.getY(), p[2] * scaling.getZ());
      } else {
        const auto* p = reinterpret_cast<const double*>(a.vertices + v * a.stride);
        t[j] = btVector3(static_cast<btScalar>(p[0]) * scaling.getX(),
                         static_cast<btScalar>(p[1]) * scaling.getY(),
                         static_cast<btScalar>(p[2]) * scaling.getZ());
      }
    }
    ray->processTriangle(t, part, index);
  }
  void Release() {
    if (arrays->part >= 0) mesh->unLockReadOnlyVertexBase(arrays->part);
    arrays->part = -1;
  }
};

// Whether two boxes on a tree's grid overlap: the answer of Bullet's test, which always works
// out all six comparisons, taken with the first that fails.
inline bool GridOverlap(const unsigned short* alo, const unsigned short* ahi,
                        const unsigned short* blo, const unsigned short* bhi) {
  return alo[0] <= bhi[0] && ahi[0] >= blo[0] && alo[2] <= bhi[2] && ahi[2] >= blo[2] &&
         alo[1] <= bhi[1] && ahi[1] >= blo[1];
}

// One ray's walk of a quantized tree as the tree's own ray walk makes it (the same direction,
// inverse, signs, length and box on the tree's grid, worked out the same way), made once per ray
// and then put to each leaf: a leaf passes exactly when that walk, run over the leaf alone, would
// hand its triangle on.
struct TreeRay {
  btVector3 from, to, inverse;
  unsigned sign[3];
  btScalar lambdaMax;
  unsigned short qlo[3], qhi[3];
  TreeRay(const btQuantizedBvh& bvh, const btVector3& f, const btVector3& t) : from(f), to(t) {
    btVector3 direction = to - from;
    direction.safeNormalize();
    lambdaMax = direction.dot(to - from);
    for (int k = 0; k < 3; ++k)
      inverse[k] =
          direction[k] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[k];
    for (int k = 0; k < 3; ++k) sign[k] = inverse[k] < 0.0;
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    bvh.quantizeWithClamp(qlo, lo, 0);
    bvh.quantizeWithClamp(qhi, hi, 1);
  }
  bool Meets(const btQuantizedBvh& bvh, const unsigned short* lo, const unsigned short* hi) const {
    if (!GridOverlap(qlo, qhi, lo, hi)) return false;
    const btVector3 bounds[2] = {bvh.unQuantize(lo), bvh.unQuantize(hi)};
    btScalar param = 1.0;
    return btRayAabb2(from, inverse, sign, bounds, param, 0.0f, lambdaMax);
  }
};

// The leaves of a quantized tree whose boxes touch a box, in the tree's order: every leaf that
// the walk of any ray inside that box can reach.
void LeavesNear(const btQuantizedBvh& bvh, const btVector3& lo, const btVector3& hi,
                std::vector<PhysicsWorld::RayCache::Leaf>& out) {
  out.clear();
  unsigned short qlo[3], qhi[3];
  bvh.quantizeWithClamp(qlo, lo, 0);
  bvh.quantizeWithClamp(qhi, hi, 1);
  auto& nodes = const_cast<btQuantizedBvh&>(bvh).getQuantizedNodeArray();
  const int end = bvh.*BvhAccess::nodeCount;
  int i = 0;
  while (i < end) {
    const btQuantizedBvhNode& n = nodes[i];
    bool overlap = GridOverlap(qlo, qhi, n.m_quantizedAabbMin, n.m_quantizedAabbMax);
    if (n.isLeafNode()) {
      if (overlap)
        out.push_back(
            {i,
             {n.m_quantizedAabbMin[0], n.m_quantizedAabbMin[1], n.m_quantizedAabbMin[2]},
             {n.m_quantizedAabbMax[0], n.m_quantizedAabbMax[1], n.m_quantizedAabbMax[2]}});
      ++i;
    } else {
      i += overlap ? 1 : n.getEscapeIndex();
    }
  }
}

bool Overlap(const btVector3& alo, const btVector3& ahi, const btVector3& blo,
             const btVector3& bhi) {
  return alo.x() <= bhi.x() && blo.x() <= ahi.x() && alo.y() <= bhi.y() && blo.y() <= ahi.y() &&
         alo.z() <= bhi.z() && blo.z() <= ahi.z();
}

// Whether the segment from `from` along `d` (to from + d, `inv` its componentwise inverse, 0
// where d is 0) may cross the box: the box is taken a centimetre wider each way, so any box the
// world's ray walk lets the ray reach passes here too.
bool MayCross(const btVector3& from, const btVector3& d, const btVector3& inv, btVector3 lo,
              btVector3 hi) {
  const btVector3 slack(0.01f, 0.01f, 0.01f);
  lo -= slack;
  hi += slack;
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) {
      if (from[i] < lo[i] || from[i] > hi[i]) return false;
      continue;
    }
    float a = (lo[i] - from[i]) * inv[i], b = (hi[i] - from[i]) * inv[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

namespace {
// A mesh with at most this many leaves near the rays has them met leaf by leaf; more, and each
// ray walks the whole tree.
constexpr size_t kFewLeaves = 48;

// What RaycastEach works in, one per thread.
struct RayScratch {
  struct Cast {
    RayCallback cb;
    btVector3 lo, hi;  // the ray's box
    btVector3 d, inv;  // to minus from, and its inverse (0 where it is 0)
    Vec3 origin, dir;
    float length = 0;
    bool live = false;
  };
  std::vector<Cast> casts;
  Gather found;
  std::vector<PhysicsWorld::RayCache::Leaf> leaves, reach;
};

// Out of line on purpose: the compiler would otherwise look the thread's variable up again (a
// call, from a shared library) at each use.
[[gnu::noinline]] RayScratch& ScratchOfThread() {
  static thread_local RayScratch scratch;
  return scratch;
}
}  // namespace

void PhysicsWorld::RaycastEach(const Ray* rays, int count, RaycastHit* hits, bool* hit,
                               int layerMask, QueryTriggerInteraction q, const Rigidbody* ignore,
                               RayCache* cache) {
  for (int i = 0; i < count; ++i) hit[i] = false;
  if (count <= 0) return;
  impl_->SyncForQuery();
  const QueryFilter filter{layerMask, TriggersFor(q, queriesHitTriggers), ignore};
  // Kept between calls (wheels and look-aheads ask every step): no allocation once warm.
  RayScratch& scratch = ScratchOfThread();
  std::vector<RayScratch::Cast>& casts = scratch.casts;
  Gather& found = scratch.found;
  std::vector<RayCache::Leaf>& leaves = scratch.leaves;
  std::vector<RayCache::Leaf>& reach = scratch.reach;
  if (casts.size() < static_cast<size_t>(count)) casts.resize(static_cast<size_t>(count));
  // Each ray as Raycast makes it; the box around them all finds what they may hit.
  btVector3 lo(0, 0, 0), hi(0, 0, 0);
  bool any = false;
  for (int i = 0; i < count; ++i) {
    RayScratch::Cast& c = casts[static_cast<size_t>(i)];
    c.live = false;
    c.cb.filter = filter;  // set on every one: asked of the first for what all the rays want
    const Ray& r = rays[i];
    if (!r.origin.IsFinite() || !r.direction.IsFinite() || std::isnan(r.maxDistance)) continue;
    Vec3 dir = r.direction.Normalized();
    if (dir.SqrLength() == 0 || r.maxDistance <= 0) continue;
    c.live = true;
    c.origin = r.origin;
    c.dir = dir;
    c.length = std::min(r.maxDistance, 1e5f);
    c.cb.m_closestHitFraction = 1;
    c.cb.m_collisionObject = nullptr;
    c.cb.any = false;
    c.cb.from = ToBt(r.origin);
    c.cb.to = ToBt(r.origin + dir * c.length);
    c.d = c.cb.to - c.cb.from;
    for (int k = 0; k < 3; ++k) c.inv[k] = c.d[k] == 0 ? 0 : 1 / c.d[k];
    c.lo = c.cb.from;
    c.hi = c.cb.from;
    c.lo.setMin(c.cb.to);
    c.hi.setMax(c.cb.to);
    if (!any) {
      lo = c.lo;
      hi = c.hi;
    }
    any = true;
    lo.setMin(c.lo);
    hi.setMax(c.hi);
  }
  if (!any) return;
  found.objects.clear();
  impl_->broadphase.aabbTest(lo, hi, found);
  for (btCollisionObject* o : found.objects) {
    const btCollisionShape* shape = o->getCollisionShape();
    // A quantized triangle mesh with few triangles near the rays (a car's wheels over a road):
    // its tree is searched once for them, and each ray then meets those leaves one by one with
    // the tree's own walk and the mesh's own triangle test, so it meets exactly the triangles,
    // in the order, that its walk of the whole tree would.
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE &&
        o->getUserIndex() == kColliderObject) {
      auto* mesh =
          const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(shape));
      btOptimizedBvh* bvh = mesh->getOptimizedBvh();
      if (bvh && bvh->isQuantized()) {
        // A mesh where it was made (a track's) needs nothing moved into its own space.
        const bool placed = !(o->getWorldTransform() == btTransform::getIdentity());
        btTransform toLocal =
            placed ? o->getWorldTransform().inverse() : btTransform::getIdentity();
        btVector3 llo = lo, lhi = hi;
        if (placed) {
          llo = lhi = toLocal * lo;
          for (int k = 1; k < 8; ++k) {
            btVector3 corner = toLocal * btVector3(k & 1 ? hi.x() : lo.x(), k & 2 ? hi.y() : lo.y(),
                                                   k & 4 ? hi.z() : lo.z());
            llo.setMin(corner);
            lhi.setMax(corner);
          }
        }
        // The leaves near the rays: those the cache keeps for an area around earlier rays
        // that holds these too, else found now for an area a little wider than the rays.
        const std::vector<RayCache::Leaf>* near = &leaves;
        RayCache::Area* area = nullptr;
        if (cache) {
          for (RayCache::Area& a : cache->areas)
            if (a.object == o) area = &a;
          if (area && area->generation == impl_->objectGeneration && area->lo.x <= llo.x() &&
              area->lo.y <= llo.y() && area->lo.z <= llo.z() && area->hi.x >= lhi.x() &&
              area->hi.y >= lhi.y() && area->hi.z >= lhi.z()) {
            near = &area->leaves;
          } else {
            if (!area) area = &cache->areas.emplace_back();
            const btVector3 margin(cache->across, cache->up, cache->across);
            area->object = o;
            area->generation = impl_->objectGeneration;
            area->lo = FromBt(llo - margin);
            area->hi = FromBt(lhi + margin);
            LeavesNear(*bvh, ToBt(area->lo), ToBt(area->hi), area->leaves);
            near = &area->leaves;
          }
        } else {
          LeavesNear(*bvh, llo, lhi, leaves);
        }
        if (near->size() <= kFewLeaves) {
          // One step of the tree's grid wider each way than the box the tree's walk tests a
          // leaf with: a leaf outside it is one no ray of this call reaches.
          unsigned short ulo[3], uhi[3];
          bvh->quantizeWithClamp(ulo, llo, 0);
          bvh->quantizeWithClamp(uhi, lhi, 1);
          for (int k = 0; k < 3; ++k) {
            ulo[k] = ulo[k] > 0 ? static_cast<unsigned short>(ulo[k] - 1) : ulo[k];
            uhi[k] = uhi[k] < 0xffff ? static_cast<unsigned short>(uhi[k] + 1) : uhi[k];
          }
          // First the leaves near all of this call's rays, then each ray's own.
          reach.clear();
          for (const RayCache::Leaf& leaf : *near)
            if (GridOverlap(ulo, uhi, leaf.lo, leaf.hi)) reach.push_back(leaf);
          const auto& nodes = bvh->getQuantizedNodeArray();
          NodeTriangle::Arrays arrays;
          // Whether the mesh is wanted at all: the same for every ray of the call.
          const bool wanted =
              !reach.empty() && casts[0].cb.needsCollision(o->getBroadphaseHandle());
          for (int i = 0; i < count && wanted; ++i) {
            RayScratch::Cast& c = casts[static_cast<size_t>(i)];
            if (!c.live || c.cb.m_closestHitFraction == 0) continue;
            btVector3 from = c.cb.from, to = c.cb.to;
            if (placed) {
              from = toLocal * from;
              to = toLocal * to;
            }
            const TreeRay walk(*bvh, from, to);
            TriangleRay ray(from, to, &c.cb, o);
            ray.m_hitFraction = c.cb.m_closestHitFraction;
            NodeTriangle node(mesh->getMeshInterface(), &ray, &arrays);
            for (const RayCache::Leaf& leaf : reach) {
              if (!walk.Meets(*bvh, leaf.lo, leaf.hi)) continue;
              const btQuantizedBvhNode& n = nodes[leaf.node];
              node.processNode(n.getPartId(), n.getTriangleIndex());
            }
            node.Release();
          }
          continue;
        }
      }
    }
    // Each object as the world's own ray test hands it on, to the rays that may cross the box
    // the world keeps it in.
    const btDbvtVolume& volume = static_cast<btDbvtProxy*>(o->getBroadphaseHandle())->leaf->volume;
    // Whether the object is wanted at all is the same for every ray of the call, and asked
    // first: the car's own body and what the mask or the triggers rule turns away cost no ray
    // work. A box of its own then meets each ray in needsCollision.
    const bool ownBox =
        o->getUserIndex() == kColliderObject && shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (ownBox ? !filter.Accept(static_cast<ColliderState*>(o->getUserPointer()))
               : !casts[0].cb.needsCollision(o->getBroadphaseHandle()))
      continue;
    for (int i = 0; i < count; ++i) {
      RayScratch::Cast& c = casts[static_cast<size_t>(i)];
      if (!c.live || c.cb.m_closestHitFraction == 0 ||
          !Overlap(c.lo, c.hi, volume.Mins(), volume.Maxs()) ||
          !MayCross(c.cb.from, c.d, c.inv, volume.Mins(), volume.Maxs()))
        continue;
      if (ownBox && !c.cb.needsCollision(o->getBroadphaseHandle())) continue;
      btTransform from, to;
      from.setIdentity();
      from.setOrigin(c.cb.from);
      to.setIdentity();
      to.setOrigin(c.cb.to);
      btCollisionWorld::rayTestSingle(from, to, o, shape, o->getWorldTransform(), c.cb);
    }
  }
  for (int i = 0; i < count; ++i) {
    const RayScratch::Cast& c = casts[static_cast<size_t>(i)];
    if (!c.live || !c.cb.any) continue;
    hit[i] = true;
    hits[i] = MakeHit(c.cb.best, c.origin, c.dir, c.length);
  }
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
