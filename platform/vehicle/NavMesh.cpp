// The navigation mesh: baked with Recast from the scene's static colliders, searched with Detour.
#include "platform/vehicle/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

namespace dm {

// Owns the Detour objects. Either pointer may still be null when Build gives up halfway, which the
// free functions accept. The query goes first because it points into the mesh.
struct NavMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

namespace {

// Triangles in the flat layout Recast takes: three floats a vertex, three indices a triangle.
// Vertices are not shared between triangles.
struct Soup {
  std::vector<float> verts;
  std::vector<int> tris;
  void Add(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
    // Recast walks on faces whose winding turns up: wind every face away from its solid.
    if (Vec3::Dot(Vec3::Cross(b - a, c - a), outward) < 0) std::swap(b, c);
    // Index of the first vertex about to be added: with 18 floats stored it is 6, and the triangle
    // becomes 6, 7, 8.
    int base = static_cast<int>(verts.size() / 3);
    for (Vec3 v : {a, b, c}) verts.insert(verts.end(), {v.x, v.y, v.z});
    tris.insert(tris.end(), {base, base + 1, base + 2});
  }
};

// Works in world space, with the collider's size and centre scaled before they are rotated. A
// negative scale only swaps corners, since the winding is decided later from each face's outward
// direction.
void AddBox(Soup& s, const BoxCollider* box) {
  const Transform* t = box->transform();
  Vec3 scale = t->lossyScale();
  Vec3 h = Vec3::Scale(box->size(), scale) * 0.5f;
  Vec3 c = t->position() + t->rotation() * Vec3::Scale(box->center(), scale);
  Quat q = t->rotation();
  // Bits 0, 1 and 2 of i choose the positive side on x, y and z: corner 5 is +x, -y, +z.
  auto corner = [&](int i) {
    return c + q * Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  };
  // Six faces as corner quads (each a pair of triangles).
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  // Each row goes round its face, so a-b-d and a-d-e share the diagonal and cover it exactly. The
  // line from the box centre to the face's middle gives the outward side.
  for (auto& f : faces) {
    Vec3 a = corner(f[0]), b = corner(f[1]), d = corner(f[2]), e = corner(f[3]);
    Vec3 mid = (a + b + d + e) * 0.25f;
    s.Add(a, b, d, mid - c);
    s.Add(a, d, e, mid - c);
  }
}

void AddMesh(Soup& s, const MeshCollider* m) {
  const Transform* t = m->transform();
  const auto& v = m->vertices();
  const auto& tr = m->triangles();
  Vec3 scale = t->lossyScale();
  // One or two indices left over at the end form no triangle and are ignored.
  for (size_t i = 0; i + 2 < tr.size(); i += 3) {
    Vec3 a = t->position() + t->rotation() * Vec3::Scale(v[tr[i]], scale);
    Vec3 b = t->position() + t->rotation() * Vec3::Scale(v[tr[i + 1]], scale);
    Vec3 c = t->position() + t->rotation() * Vec3::Scale(v[tr[i + 2]], scale);
    // A ground mesh is one-sided: its faces count upwards.
    s.Add(a, b, c, Vec3::Up());
  }
}

}  // namespace

// Drops the old mesh first and stores the new one only after every stage has succeeded, so a
// failed bake leaves valid() false rather than keeping stale data.
bool NavMesh::Build(const NavMeshSettings& st, const std::vector<Collider*>& colliders) {
  impl_.reset();
  Soup soup;
  for (Collider* c : colliders) {
    // Anything attached to a rigidbody can move, and triggers block nothing, so neither belongs in
    // a fixed mesh. Shapes other than boxes and meshes add no triangles.
    if (!c || c->isTrigger() || !c->isActiveAndEnabled() || c->attachedRigidbody()) continue;
    if (auto* box = dynamic_cast<BoxCollider*>(c)) AddBox(soup, box);
    if (auto* mesh = dynamic_cast<MeshCollider*>(c)) AddMesh(soup, mesh);
  }
  if (soup.tris.empty()) {
    Log::Error("navigation: the map has no static box or mesh to walk on");
    return false;
  }
  int nv = static_cast<int>(soup.verts.size() / 3), nt = static_cast<int>(soup.tris.size() / 3);

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = st.cellSize;
  cfg.ch = st.cellHeight;
  cfg.walkableSlopeAngle = st.agentMaxSlope;
  // Converts to whole cells, rounding against the agent: at the default settings height 1.5 / 0.2
  // goes up to 8, climb 0.5 / 0.2 down to 2, and radius 1.0 / 0.5 is 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(st.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(st.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas count cells: at the default 0.5 cell size, isolated regions under 64 cells (16 square
  // units) are dropped, and those under 400 cells (100 square units) are merged into neighbours
  // where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(soup.verts.data(), nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // The cap is on grid columns: at 0.5 a cell, 16 million is a map of about 2000 by 2000 units.
  if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long>(cfg.width) * cfg.height > 16'000'000) {
    Log::Error("navigation: the map is too large to bake at this cell size");
    return false;
  }

  rcContext ctx(false);
  // From here to the frees below, failures only clear ok instead of returning, so these five are
  // released on every path.
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  // Zero means not walkable; the marking step raises only triangles within the slope limit.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  bool ok =
      rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  if (ok) {
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, soup.verts.data(), nv, soup.tris.data(),
                            nt, areas.data());
    ok = rcRasterizeTriangles(&ctx, soup.verts.data(), nv, soup.tris.data(), areas.data(), nt,
                              *solid, cfg.walkableClimb);
  }
  if (ok) {
    // The filters run before compacting, which keeps only spans still marked walkable. Low
    // obstacles are opened up first, then ledges and places without headroom are closed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    // Each stage reads the one before, and the chain stops at the first failure. Eroding by the
    // radius comes before regions are built, so paths keep the agent's centre that far from edges.
    ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
         rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
         rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
         rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
         rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
         rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *dmesh);
  }
  unsigned char* data = nullptr;
  int size = 0;
  // The stages can all succeed and still yield no polygons, which counts as failure here.
  if (ok && pmesh->npolys > 0) {
    // Detour's filter passes over polygons without an included flag; bit 1 here must match
    // setIncludeFlags below.
    for (int i = 0; i < pmesh->npolys; ++i)
      pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    dtNavMeshCreateParams p;
    std::memset(&p, 0, sizeof p);
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    p.walkableHeight = st.agentHeight;
    p.walkableRadius = st.agentRadius;
    p.walkableClimb = st.agentMaxClimb;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    ok = dtCreateNavMeshData(&p, &data, &size);
  } else {
    ok = false;
  }
  rcFreeHeightField(solid);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
  if (!ok) {
    Log::Error("navigation: nothing walkable came out of the map");
    return false;
  }
  auto impl = std::make_shared<Impl>();
  impl->mesh = dtAllocNavMesh();
  // With this flag a successful init hands the buffer to the mesh, which frees it with itself.
  // After a failure it is still ours to free.
  if (dtStatusFailed(impl->mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    Log::Error("navigation: the baked mesh could not be loaded");
    return false;
  }
  impl->query = dtAllocNavMeshQuery();
  // 4096 is the most nodes one search may use; a search that runs out returns a partial path.
  if (dtStatusFailed(impl->query->init(impl->mesh, 4096))) {
    Log::Error("navigation: the baked mesh could not be searched");
    return false;
  }
  impl->filter.setIncludeFlags(1);
  impl_ = std::move(impl);
  return true;
}

std::shared_ptr<NavMesh> NavMesh::BuildFromScene(const NavMeshSettings& s) {
  auto mesh = std::make_shared<NavMesh>();
  std::vector<Collider*> all = Engine::Get().FindObjectsOfType<Collider>();
  if (!mesh->Build(s, all)) return nullptr;
  return mesh;
}

// The extents are half sizes of a search box, not a radius: the default reaches 4 units each way
// on each axis.
std::optional<Vec3> NavMesh::ClosestPoint(Vec3 p, Vec3 extents) const {
  if (!impl_ || !p.IsFinite()) return std::nullopt;
  float c[3] = {p.x, p.y, p.z}, e[3] = {extents.x, extents.y, extents.z}, out[3];
  dtPolyRef ref = 0;
  // Finding no polygon is not an error to Detour: the status succeeds and ref stays 0, so both are
  // tested.
  if (dtStatusFailed(impl_->query->findNearestPoly(c, e, &impl_->filter, &ref, out)) || !ref)
    return std::nullopt;
  return Vec3(out[0], out[1], out[2]);
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls a straight
// line through that chain to get the corners.
std::vector<Vec3> NavMesh::FindPath(Vec3 from, Vec3 to) const {
  std::vector<Vec3> out;
  if (!impl_ || !from.IsFinite() || !to.IsFinite()) return out;
  // Ends may lie up to 8 units off the mesh on each axis, twice ClosestPoint's default reach.
  const float ext[3] = {8, 8, 8};
  float s[3] = {from.x, from.y, from.z}, e[3] = {to.x, to.y, to.z}, sp[3], ep[3];
  dtPolyRef sr = 0, er = 0;
  auto* q = impl_->query;
  if (dtStatusFailed(q->findNearestPoly(s, ext, &impl_->filter, &sr, sp)) || !sr) return out;
  if (dtStatusFailed(q->findNearestPoly(e, ext, &impl_->filter, &er, ep)) || !er) return out;
  // Caps both the polygon chain and the corners. A chain cut off at 256 does not end in the goal's
  // polygon, so it is treated as partial.
  constexpr int kMax = 256;
  dtPolyRef polys[kMax];
  int n = 0;
  if (dtStatusFailed(q->findPath(sr, er, sp, ep, &impl_->filter, polys, &n, kMax)) || n == 0)
    return out;
  // A partial path ends where the search got to.
  if (polys[n - 1] != er) q->closestPointOnPoly(polys[n - 1], ep, ep, nullptr);
  float straight[kMax * 3];
  unsigned char flags[kMax];
  dtPolyRef refs[kMax];
  int ns = 0;
  if (dtStatusFailed(q->findStraightPath(sp, ep, polys, n, straight, flags, refs, &ns, kMax)))
    return out;
  // The first corner is the snapped start, not the caller's exact point.
  for (int i = 0; i < ns; ++i)
    out.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
  return out;
}

}  // namespace dm
