// The paint layer over the car body: hard contacts stamp scratches into its textures at the
// place they hit, and a repair clears them. The layer's mesh is a copy of the body surface.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace dm {
class Material;
class MeshRenderer;
class MeshFilter;
class PaintDecal;
class PaintableTexture;
}  // namespace dm

class PaintScratches : public dm::Component {
 public:
  dm::Ref<dm::Material> _mainMaterial;  // the body material, which marks the body meshes
  dm::Ref<dm::PaintDecal> _paintDecalAlbedo, _paintDecalNormalMap, _paintDecalSmoothness;
  dm::Ref<dm::PaintableTexture> _paintableAlbedo, _paintableNormal, _paintableSmoothness;
  dm::Ref<dm::MeshRenderer> paintMesh;
  std::vector<dm::Ref<dm::MeshFilter>> _meshFilters;
  std::vector<std::vector<dm::Vec3>> listofvertices;  // one reusable list per body mesh
  bool _initialized = false;

  // Prepares the layer once (from the skin in a match, or from the first stamp).
  void Init();
  void ScratchCollisionDetect(const dm::Collision& collision, float damageRadius);
  void RepairScratches();
  void PrepareMeshesAndMaterial();
  void DrawScratch(float impulse, const dm::RaycastHit& hit);
  // The mean of the points.
  static dm::Vec3 ContactPointsMagnitude(const std::vector<dm::ContactPoint>& points);
  // The vertex nearest to `point` (compared in the mesh's own space; the first of equals), in
  // world space.
  static dm::Vec3 NearestVertex(const dm::Transform& transform,
                                const std::vector<dm::Vec3>& vertices, dm::Vec3 point);
  // Scratches stamped so far (each stamps the three decals).
  int scratches() const { return scratches_; }

 private:
  int scratches_ = 0;
};
