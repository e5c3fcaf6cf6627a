// Stamping decals into paintable textures: the box-side atlas, the soft disc and the clear.
#include <algorithm>
#include <cmath>

#include "platform/paint.h"

namespace dm {

namespace {
// Every paintable texture that is enabled in the current engine, in the order they came.
std::vector<PaintableTexture*>& Live() {
  // Built on first call, so it is ready whatever order static objects start in. The pointers do
  // not own their components; OnDisable takes them out.
  static std::vector<PaintableTexture*> live;
  return live;
}
const EngineReset kReset([] { Live().clear(); });

// The mesh's box in its object's own space; false without a mesh.
bool LocalBox(const GameObject* go, Vec3* lo, Vec3* hi) {
  const MeshFilter* mf = go->GetComponent<MeshFilter>();
  const Mesh* mesh = mf ? mf->drawnMesh() : nullptr;
  // On false, lo and hi are left untouched, so callers must check the result before reading them.
  if (!mesh || mesh->vertices.empty()) return false;
  *lo = *hi = mesh->vertices.front();
  for (Vec3 v : mesh->vertices) {
    lo->x = std::min(lo->x, v.x), lo->y = std::min(lo->y, v.y), lo->z = std::min(lo->z, v.z);
    hi->x = std::max(hi->x, v.x), hi->y = std::max(hi->y, v.y), hi->z = std::max(hi->z, v.z);
  }
  return true;
}
}  // namespace

void PaintableTexture::OnEnable() {
  // Enabling twice still leaves one entry, so one hit never paints the same texture twice.
  if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
}
void PaintableTexture::OnDisable() {
  std::erase(Live(), this);
}

Texture2D* PaintableTexture::Activate() {
  if (texture_) return texture_.get();
  auto* r = GetComponent<MeshRenderer>();
  Material* m = r ? r->material(materialIndex) : nullptr;
  // Nothing is stored on failure, so a later call tries again once a renderer and material exist.
  if (!m) return nullptr;
  texture_ = std::make_shared<Texture2D>();
  texture_->name = gameObject()->name + "/" + propertyName;
  // At least 3 × 2 pixels, so each of the six atlas cells has a pixel. PixelOf applies the same
  // minimum before the texture exists.
  texture_->image = Image(std::max(width, 3), std::max(height, 2), clearColor);
  m->SetTexture(propertyName, texture_);
  return texture_.get();
}

void PaintableTexture::Clear() {
  ++clears_;
  stamps_.clear();
  if (!texture_) return;
  Image& img = texture_->image;
  // Keeps the size the texture was made with, even if width or height changed since.
  img = Image(img.width, img.height, clearColor);
  ++texture_->version;
}

Bounds PaintableTexture::WorldBounds() const {
  Vec3 lo, hi;
  Bounds b{transform()->position(), {}};
  if (!LocalBox(gameObject(), &lo, &hi)) return b;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 (binary 101) gives hi.x, lo.y, hi.z. All eight are
    // needed because rotation can make any of them the extreme one.
    Vec3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    Vec3 w = transform()->TransformPoint(corner);
    // The first corner replaces the starting box; otherwise the bounds would stretch to the
    // object's position, which may lie outside the mesh.
    if (first) b = Bounds{w, {}}, first = false;
    b.Encapsulate(w);
  }
  return b;
}

bool PaintableTexture::PixelOf(Vec3 worldPoint, Vec3 forward, Vec2* pixel, int* side,
                               Vec2* pixelsPerMetre) const {
  Vec3 lo, hi;
  if (!LocalBox(gameObject(), &lo, &hi)) return false;
  Vec3 p = transform()->InverseTransformPoint(worldPoint);
  // The side faces against the decal's look.
  Vec3 n = transform()->InverseTransformDirection(forward) * -1.0f;
  float a[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
  int axis = a[0] >= a[1] && a[0] >= a[2] ? 0 : (a[1] >= a[2] ? 1 : 2);
  // For n = (0, -0.9, 0.3) the axis is 1 and the sign negative, so s = 3, the -y side. Ties
  // between axes go to the earlier one.
  int s = axis * 2 + (n[axis] < 0 ? 1 : 0);
  int u = (axis + 1) % 3, v = (axis + 2) % 3;
  int w = texture_ ? texture_->image.width : std::max(width, 3);
  int h = texture_ ? texture_->image.height : std::max(height, 2);
  float cellW = static_cast<float>(w) / 3, cellH = static_cast<float>(h) / 2;
  // A flat mesh has no extent along some axis; the floor avoids dividing by zero.
  float su = std::max(hi[u] - lo[u], 1e-4f), sv = std::max(hi[v] - lo[v], 1e-4f);
  // A point just outside the box, which HandleHitPoint lets through, lands on the cell's edge.
  float fu = std::clamp((p[u] - lo[u]) / su, 0.0f, 1.0f);
  float fv = std::clamp((p[v] - lo[v]) / sv, 0.0f, 1.0f);
  *side = s;
  *pixel = {(static_cast<float>(s % 3) + fu) * cellW, (static_cast<float>(s / 3) + fv) * cellH};
  // Scale turns local extents into metres: a cell 128 pixels high over 2 local units at scale 2
  // covers 4 m, so 32 pixels per metre.
  Vec3 scale = transform()->lossyScale();
  *pixelsPerMetre = {cellW / (su * std::max(std::fabs(scale[u]), 1e-4f)),
                     cellH / (sv * std::max(std::fabs(scale[v]), 1e-4f))};
  return true;
}

void PaintableTexture::Paint(Vec3 worldPoint, Vec3 forward, float radius, Color color,
                             float amount) {
  // Comes before PixelOf, which then measures with the real texture's size.
  Texture2D* tex = Activate();
  Vec2 centre, perMetre;
  int side = 0;
  if (!tex || !PixelOf(worldPoint, forward, &centre, &side, &perMetre)) return;
  Image& img = tex->image;
  int cellW = img.width / 3, cellH = img.height / 2;
  int x0 = (side % 3) * cellW, y0 = (side / 3) * cellH;
  // The two densities can differ, so a disc round on the surface may be an ellipse in pixels. The
  // half-pixel minimum also keeps a zero radius from dividing by zero below.
  float rx = std::max(radius * perMetre.x, 0.5f), ry = std::max(radius * perMetre.y, 0.5f);
  // Inside the side's cell only: a stamp never bleeds onto another side.
  int xa = std::max(x0, static_cast<int>(std::floor(centre.x - rx)));
  int xb = std::min(x0 + cellW - 1, static_cast<int>(std::ceil(centre.x + rx)));
  int ya = std::max(y0, static_cast<int>(std::floor(centre.y - ry)));
  int yb = std::min(y0 + cellH - 1, static_cast<int>(std::ceil(centre.y + ry)));
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      float dx = (static_cast<float>(x) + 0.5f - centre.x) / rx;
      float dy = (static_cast<float>(y) + 0.5f - centre.y) / ry;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d >= 1) continue;
      // Full strength up to d = 0.5; at d = 0.75 it is half of amount.
      float k = amount * std::clamp((1 - d) * 2, 0.0f, 1.0f);  // the outer half fades out
      Color old = img.GetPixel(x, y);
      img.SetPixel(x, y,
                   {old.r + (color.r - old.r) * k, old.g + (color.g - old.g) * k,
                    old.b + (color.b - old.b) * k, old.a + (color.a - old.a) * k});
    }
  ++tex->version;
  stamps_.push_back({centre, side, amount});
}

void PaintDecal::HandleHitPoint(bool preview, int /*priority*/, float pressure, int /*seed*/,
                                Vec3 position, Quat rotation) {
  if (preview || !position.IsFinite()) return;
  ++hits_;
  // Opacity 0.8 at pressure 2 gives 1.6, cut to 1, so a blend never overshoots the decal's colour.
  float amount = std::clamp(opacity * pressure, 0.0f, 1.0f);
  Vec3 forward = rotation * Vec3::Forward();
  // A copy: painting may activate textures, which never adds or removes one.
  std::vector<PaintableTexture*> targets = Live();
  for (PaintableTexture* t : targets) {
    if (t->group != group || !t->isActiveAndEnabled()) continue;
    Vec3 lo, hi;
    if (!LocalBox(t->gameObject(), &lo, &hi)) continue;
    // Testing in the object's own space keeps the box tight when the object is rotated, unlike
    // WorldBounds.
    Vec3 p = t->transform()->InverseTransformPoint(position);
    Vec3 scale = t->transform()->lossyScale();
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      // The radius is in metres and the box in local units: 0.1 m at scale 2 grows it by 0.05.
      float grow = radius / std::max(std::fabs(scale[k]), 1e-4f);
      inside = inside && p[k] >= lo[k] - grow && p[k] <= hi[k] + grow;
    }
    if (inside) t->Paint(position, forward, radius, color, amount);
  }
}

}  // namespace dm
