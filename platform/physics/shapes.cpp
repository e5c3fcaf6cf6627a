// The shapes colliders stand for in the Bullet world: sizes, centres, volumes and poses.
#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace dm {

using namespace physics_detail;

// Scale is baked into the geometry here, so a shape fits only the scale it was made with. The
// centre is not: ColliderWorldPose adds it to the pose. Each path returns a shape, if only a tiny
// sphere.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(ColliderState& s, Vec3 scale,
                                                                bool moving) {
  Collider* c = s.owner;
  Vec3 sc{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  if (auto* box = dynamic_cast<BoxCollider*>(c)) {
    Vec3 h = Vec3::Scale(box->size(), sc) * 0.5f;
    h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
    auto shape = std::make_unique<btBoxShape>(ToBt(h));
    // Bullet counts the margin inside the half extents, so it shrinks with the thinnest side: a
    // half extent of 0.05 gives 0.01, and from 0.2 up it stays 0.04.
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
    // The collider's height includes both round ends, while Bullet wants only the straight part:
    // height 2 and radius 0.5 give 1. A capsule shorter than its diameter gets 0 and acts as a
    // sphere.
    float h = std::max(cap->height() * along - 2 * r, 0.0f);
    if (d == 0) return std::make_unique<btCapsuleShapeX>(r, h);
    if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
    return std::make_unique<btCapsuleShape>(r, h);
  }
  if (auto* m = dynamic_cast<MeshCollider*>(c)) {
    const auto& v = m->vertices();
    if (v.empty()) return std::make_unique<btSphereShape>(1e-3f);
    // Bullet's triangle mesh shape is for objects that don't move, so a moving collider gets its
    // convex hull and its hollows are filled in. Mesh points take the signed scale, which keeps a
    // mirrored mesh mirrored.
    if (m->convex() || moving || m->triangles().size() < 3) {
      auto hull = std::make_unique<btConvexHullShape>();
      for (Vec3 p : v) hull->addPoint(ToBt(Vec3::Scale(p, scale)), false);
      hull->recalcLocalAabb();
      return hull;
    }
    // The Bullet shape only points at this triangle data, so the state must hold it for as long as
    // the shape is in use.
    s.mesh = std::make_unique<btTriangleMesh>();
    const auto& t = m->triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      s.mesh->addTriangle(ToBt(Vec3::Scale(v[t[i]], scale)), ToBt(Vec3::Scale(v[t[i + 1]], scale)),
                          ToBt(Vec3::Scale(v[t[i + 2]], scale)));
    return std::make_unique<btBvhTriangleMeshShape>(s.mesh.get(), true);
  }
  return std::make_unique<btSphereShape>(1e-3f);
}

Vec3 PhysicsWorld::Impl::ShapeCenter(const Collider* c) {
  if (auto* box = dynamic_cast<const BoxCollider*>(c)) return box->center();
  if (auto* sp = dynamic_cast<const SphereCollider*>(c)) return sp->center();
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) return cap->center();
  return {};
}

// The floors keep a flat or zero-sized collider's volume above zero. A mesh counts as 1 whatever
// its size.
float PhysicsWorld::Impl::ShapeVolume(const Collider* c, Vec3 scale) {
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
btTransform PhysicsWorld::Impl::ColliderWorldPose(const ColliderState& s) {
  const Transform* t = s.owner->transform();
  // The centre is scaled before it is rotated, as it lies along the object's own axes: (0, 1, 0)
  // at scale 2 ends up 2 units along the object's up axis.
  Vec3 c = Vec3::Scale(ShapeCenter(s.owner), t->lossyScale());
  return MakeTransform(t->position() + t->rotation() * c, t->rotation());
}

}  // namespace dm
