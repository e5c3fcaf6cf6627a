// Mesh painting: decals stamped into the textures of a painted object at a world point, and the
// textures cleared again (a car's scratches, gone with its repair).
//
// What the game may rely on (tests/platform/paint_test.cpp proves each point):
// - A PaintableTexture puts a texture of width × height, filled with clearColor, into the
//   material property `propertyName` of its object's MeshRenderer (slot materialIndex, the
//   renderer's own copy of that material) the first time it is needed. Its pixels live on the
//   CPU (Texture2D::image): with the null renderer that is all there is, a renderer may upload
//   them.
// - The object is seen as the box of its MeshFilter's mesh bounds. Each of the box's six sides
//   owns one cell of a 3 × 2 atlas of the texture, in the order +x, -x, +y, -y, +z, -z (columns
//   first, rows from the bottom). A stamp goes into the cell of the side its rotation faces
//   (a decal looks along its rotation's forward axis, into the surface), at the point's place
//   on that side, as a disc of the decal's radius (metres) with a soft edge.
// - PaintDecal::HandleHitPoint paints into every active PaintableTexture of the decal's group
//   whose box, grown by the decal's radius, holds the point: the colour blends in by the decal's
//   opacity × pressure (at most 1). A preview paints nothing. Priority and seed are kept for
//   order and patterns, and change nothing here.
// - Clear() fills the texture with clearColor again.
// - The paintable textures belong to one engine's run: a new Engine knows none.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/render.h"

namespace dm {

class PaintableTexture final : public Component {
 public:
  std::string propertyName = "_MainTex";
  int materialIndex = 0;
  int group = 0;  // decals paint the textures of their group only
  int width = 256, height = 256;
  Color clearColor = Color::Clear();

  // The texture, made (and put into the material) on the first ask; null without a renderer.
  Texture2D* Activate();
  Texture2D* texture() const { return texture_.get(); }
  void Clear();

  struct Stamp {
    Vec2 pixel;  // centre, in texture pixels
    int side = 0;
    float amount = 0;
  };
  const std::vector<Stamp>& stamps() const { return stamps_; }
  int clears() const { return clears_; }
  // Where a stamp at `worldPoint` facing `forward` (into the surface) lands: false when the
  // object has no mesh.
  bool PixelOf(Vec3 worldPoint, Vec3 forward, Vec2* pixel, int* side, Vec2* pixelsPerMetre) const;
  // The mesh's box in world space (empty at the object when it has no mesh).
  Bounds WorldBounds() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PaintDecal;
  void Paint(Vec3 worldPoint, Vec3 forward, float radius, Color color, float amount);
  TextureRef texture_;
  std::vector<Stamp> stamps_;
  int clears_ = 0;
};

class PaintDecal final : public Component {
 public:
  Color color = Color::White();
  float radius = 0.1f;  // metres
  float opacity = 1;
  int group = 0;

  // One stamp at `position`, looking along `rotation`'s forward axis.
  void HandleHitPoint(bool preview, int priority, float pressure, int seed, Vec3 position,
                      Quat rotation);
  int hits() const { return hits_; }

 private:
  int hits_ = 0;
};

}  // namespace dm
