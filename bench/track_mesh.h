// A triangle-mesh version of a map built from boxes, for the benchmarks: every solid static box
// under a root becomes triangles (its faces cut into cells of at most `cell` metres), gathered
// into one mesh per surface friction, and the boxes leave the scene. The kit gets the meshes as
// MeshColliders; the bare Bullet side builds the same triangles into its own mesh shapes.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace bench {

// Cells of four metres: a road mesh's usual size, about 7,000 triangles for the test oval and
// 13,000 for the circuit.
constexpr float kMeshCell = 4.0f;

struct TrackMesh {
  std::vector<dm::Vec3> vertices;  // world space
  std::vector<int> triangles;      // three indices per triangle
  float friction = 0.6f;
  size_t TriangleCount() const { return triangles.size() / 3; }
};

// Adds the faces of a box (centre, rotation, half extents in world units) as grids of
// triangles. Faces that look straight down are left out: nothing drives under the road.
inline void AddBox(TrackMesh& m, dm::Vec3 c, dm::Quat q, dm::Vec3 h, float cell) {
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      dm::Vec3 n;
      n[axis] = sign;
      if ((q * n).y < -0.9f) continue;
      // Two edge directions of the face, in the order that makes it face outwards.
      int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      if (sign < 0) std::swap(ua, va);
      dm::Vec3 u, v;
      u[ua] = 1;
      v[va] = 1;
      int nu = std::max(1, static_cast<int>(std::ceil(2 * h[ua] / cell)));
      int nv = std::max(1, static_cast<int>(std::ceil(2 * h[va] / cell)));
      int base = static_cast<int>(m.vertices.size());
      for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
          float fu = 2.0f * static_cast<float>(i) / static_cast<float>(nu) - 1;
          float fv = 2.0f * static_cast<float>(j) / static_cast<float>(nv) - 1;
          dm::Vec3 local = n * h[axis] + u * (fu * h[ua]) + v * (fv * h[va]);
          m.vertices.push_back(c + q * local);
        }
      for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
          int a = base + j * (nu + 1) + i, b = a + 1, d = a + nu + 1, e = d + 1;
          m.triangles.insert(m.triangles.end(), {a, b, e, a, e, d});
        }
    }
}

// Turns the solid boxes without a body under `root` into meshes (one per friction, as children
// of root), removes the boxes (whole objects when the box was all they held) and returns the
// meshes for the bare side. Call inside a build or before the first step.
inline std::vector<TrackMesh> MeshTheTrack(dm::GameObject* root, float cell) {
  std::map<float, TrackMesh> byFriction;
  for (dm::BoxCollider* b : root->GetComponentsInChildren<dm::BoxCollider>()) {
    if (b->isTrigger() || b->attachedRigidbody()) continue;
    const dm::Transform* t = b->transform();
    dm::Vec3 s = t->lossyScale();
    dm::Vec3 scale{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    dm::Vec3 c = t->position() + t->rotation() * dm::Vec3::Scale(b->center(), s);
    TrackMesh& m = byFriction[b->friction()];
    m.friction = b->friction();
    AddBox(m, c, t->rotation(), dm::Vec3::Scale(b->size(), scale) * 0.5f, cell);
    dm::GameObject* g = b->gameObject();
    if (g->components().size() == 1 && g->transform().childCount() == 0)
      dm::Destroy(g);
    else
      dm::Destroy(b);
    b->SetEnabled(false);  // out of the world now, gone at the end of the frame
  }
  std::vector<TrackMesh> out;
  for (auto& [friction, m] : byFriction) {
    dm::GameObject* g = dm::CreateObject("TrackMesh", &root->transform());
    g->transform().SetPositionAndRotation(dm::Vec3::Zero(), dm::Quat::Identity());
    auto* mc = g->AddComponent<dm::MeshCollider>();
    mc->SetMesh(m.vertices, m.triangles);
    mc->SetFriction(friction);
    out.push_back(std::move(m));
  }
  return out;
}

inline size_t TriangleCount(const std::vector<TrackMesh>& meshes) {
  size_t n = 0;
  for (const TrackMesh& m : meshes) n += m.TriangleCount();
  return n;
}

}  // namespace bench
