/*
 * Stamps a scratch where a contact lies close enough to a body mesh. Init runs once and collects
 * the meshes under the car that share the layer's own material. ScratchCollisionDetect averages
 * the contacts, picks the mesh with the nearest vertex within the radius, and casts a ray against
 * the paint layer to find the exact spot and normal; DrawScratch then puts the three decals there.
 * RepairScratches clears the textures.
 */
#include "gameplay/car/PaintScratches.h"

#include <cmath>

#include "platform/paint.h"
#include "platform/render.h"
#include "platform/vehicle.h"

using namespace dm;

void PaintScratches::Init() {
  if (_initialized) return;
  gameObject()->SetActive(true);
  paintMesh = GetComponent<MeshRenderer>();
  // The ray in ScratchCollisionDetect looks at this layer alone, so the paint mesh has to be on it
  // to be hit.
  if (int layer = LayerMask::NameToLayer("PaintCollision"); layer >= 0) gameObject()->layer = layer;
  PrepareMeshesAndMaterial();
  _initialized = true;
}

void PaintScratches::PrepareMeshesAndMaterial() {
  MeshRenderer* own = paintMesh.get();
  _mainMaterial = own ? own->sharedMaterial(0) : nullptr;
  _meshFilters.clear();
  listofvertices.clear();
  Material* main = _mainMaterial.get();
  if (!main) return;
  auto* car = GetComponentInParent<VehicleController>();
  GameObject* root = car ? car->gameObject() : gameObject();
  for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
    if (r == own) continue;
    auto* mf = r->GetComponent<MeshFilter>();
    if (!mf) continue;
    for (const Ref<Material>& slot : r->sharedMaterials())
      if (slot.get() == main) _meshFilters.push_back(mf);
  }
  // Adds one list per entry of _meshFilters, even for a missing mesh, because
  // ScratchCollisionDetect uses the same index for both.
  for (const Ref<MeshFilter>& mf : _meshFilters) {
    const Mesh* mesh = mf ? mf->drawnMesh() : nullptr;
    listofvertices.emplace_back(mesh ? mesh->vertices.size() : 0);
  }
}

Vec3 PaintScratches::ContactPointsMagnitude(const std::vector<ContactPoint>& points) {
  Vec3 sum;
  for (const ContactPoint& p : points) sum += p.point;
  return points.empty() ? sum : sum / static_cast<float>(points.size());
}

Vec3 PaintScratches::NearestVertex(const Transform& t, const std::vector<Vec3>& vertices,
                                   Vec3 point) {
  Vec3 local = t.InverseTransformPoint(point);
  size_t best = 0;
  float bestD = INFINITY;
  for (size_t i = 0; i < vertices.size(); ++i) {
    float d = (vertices[i] - local).SqrLength();
    if (d < bestD) bestD = d, best = i;
  }
  return vertices.empty() ? t.position() : t.TransformPoint(vertices[best]);
}

void PaintScratches::ScratchCollisionDetect(const Collision& collision, float damageRadius) {
  if (!_initialized) Init();
  if (_meshFilters.empty()) return;
  Vec3 point = ContactPointsMagnitude(collision.contacts);
  int kept = -1;
  float keptD = INFINITY;
  for (size_t i = 0; i < _meshFilters.size(); ++i) {
    MeshFilter* mf = _meshFilters[i].get();
    const Mesh* mesh = mf ? mf->drawnMesh() : nullptr;
    if (!mesh || !mf->gameObject()->activeInHierarchy()) continue;
    // Refilled in place: the list keeps its room from one stamp to the next.
    std::vector<Vec3>& list = listofvertices[i];
    list.assign(mesh->vertices.begin(), mesh->vertices.end());
    Vec3 nearest = NearestVertex(*mf->transform(), list, point);
    // Measured in world space, so that meshes of different scale compare fairly with each other
    // and with damageRadius.
    float d = Vec3::Distance(nearest, point);
    // A tie goes to the later mesh: with a radius of 0.5 and distances 0.4, 0.3 and 0.3, the third
    // is kept.
    if (d <= damageRadius && d <= keptD) kept = static_cast<int>(i), keptD = d;
  }
  if (kept < 0) return;
  Vec3 to = point - _meshFilters[kept]->transform()->position();
  // Points from the contact towards the kept mesh's origin; a contact practically on that origin
  // has no direction to normalize and gets zero.
  Vec3 dir = to.Length() < 0.00001f ? Vec3::Zero() : to.Normalized() * -1.0f;
  RaycastHit hit;
  int mask = LayerMask::GetMask({"PaintCollision"});
  // The mask is empty when the project has no such layer, and then nothing is stamped.
  if (!mask) return;
  if (!PhysicsWorld::Get().Raycast(point, dir, &hit, 10, mask, QueryTriggerInteraction::Collide))
    return;
  if (hit.normal == Vec3::Zero()) return;
  DrawScratch(collision.impulse.Length() / 10000, hit);
}

void PaintScratches::DrawScratch(float /*impulse*/, const RaycastHit& hit) {
  // The stamp is the same however hard the hit: the impulse only decided that there is one.
  Quat look = Quat::LookRotation(hit.normal * -1.0f);
  if (PaintDecal* d = _paintDecalAlbedo.get()) d->HandleHitPoint(false, 0, 1, 0, hit.point, look);
  if (PaintDecal* d = _paintDecalNormalMap.get())
    d->HandleHitPoint(false, 0, 10, 0, hit.point, look);
  if (PaintDecal* d = _paintDecalSmoothness.get())
    d->HandleHitPoint(false, 0, 1, 0, hit.point, look);
  ++scratches_;
}

// Clears the textures only; the scratches_ count runs on.
void PaintScratches::RepairScratches() {
  for (const Ref<PaintableTexture>& t : {_paintableAlbedo, _paintableNormal, _paintableSmoothness})
    if (PaintableTexture* p = t.get()) p->Clear();
}
