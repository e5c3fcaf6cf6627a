// Rendering: a server that reads the scene each frame and draws it. It never owns game state:
// what it draws comes from the colliders' shapes, the wheels' poses, the meshes and materials on
// the objects, the main camera and the UI toolkit's widgets.
//
// What the game may rely on (tests/platform/render_test.cpp proves each point):
// - The null renderer is the default: an engine without a RenderServer draws nothing, and
//   Graphics::RenderCamera gives a transparent picture of the asked size, so photo and
//   screenshot code runs the same headless.
// - A RenderServer is the engine's Renderer (Engine::SetRenderer), or drawn by one. Each frame
// (step 5) it draws
//   the sky, the world seen from Camera::main() and every active ui::Root over it, into a window
//   (SDL2, OpenGL 3.3 core) or an offscreen buffer (Mesa's OSMesa; llvmpipe serves).
// - World: every enabled, solid collider (box, sphere, capsule, convex or triangle mesh), every
//   MeshFilter and every wheel (at WheelCollider::GetWorldPose: turned by its steering, spun by
//   its roll) is drawn in the colour of the nearest Material on its object or an ancestor (light
//   grey without one); an object with a MeshRenderer takes the material in its first slot. Triggers are never drawn; a Material with visible = false hides what it
//   colours.
// - Bodies whose Rigidbody asks for interpolation are drawn between their last two physics
//   poses by the share of a step the engine has accumulated (extrapolation runs the velocity
//   ahead instead), and the kit's car camera rides along with its car, so neither jitters when
//   frames and physics steps don't line up. A move of more than 10 m in a step is a teleport and
//   is drawn at once.
// - UI: sprites (colour, gradient, fill), textures, bars and inputs as rectangles, labels in
//   DejaVu Sans through FreeType with the [b], [i], [rrggbb] and [-] markup and any script the
//   font holds; panels' alpha and clipping; plates with a ui::WorldFollow over world objects
//   through the main camera. Order: panel depth, widget depth, then tree order.
// - Pictures: Image rows run from the bottom (texture coordinates start bottom-left); PNG files
//   are written top row first, as viewers expect.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"

namespace dm {

// ---------------------------------------------------------------------------------------------
// Pictures

// 8-bit RGBA, rows from the bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // 4 bytes a pixel

  Image() = default;
  Image(int w, int h, Color fill = Color::Clear());
  bool empty() const { return width <= 0 || height <= 0; }
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // A block of w × h pixels from (x, y), row by row from the bottom; out of range reads clear.
  std::vector<Color> GetPixels(int x, int y, int w, int h) const;
  void SetPixels(int x, int y, int w, int h, const std::vector<Color>& block);
  const uint8_t* At(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
  }
};

namespace Png {
// The picture as a PNG file (8-bit RGBA, top row first).
std::string Encode(const Image& img);
// 8-bit grey, grey+alpha, RGB or RGBA, not interlaced (what painting tools and Encode write);
// nothing, with *error set, for anything else.
std::optional<Image> Decode(std::string_view bytes, std::string* error = nullptr);
// Writes the file whole (a temporary beside it, then renamed); false with *error.
bool Write(const std::string& path, const Image& img, std::string* error = nullptr);
std::optional<Image> Read(const std::string& path, std::string* error = nullptr);
}  // namespace Png

// Text drawn into a picture just large enough for it (DejaVu Sans, bold when asked), for
// pictures made in code such as the logo; rows from the bottom, clear around the letters.
// Empty when the font can't be read.
Image TextImage(std::string_view utf8, int pixelSize, Color color, bool bold = false);

// ---------------------------------------------------------------------------------------------
// What the scene says about its looks.

// A texture: a named picture (skins, decals and paint layers are named by the content), with
// its pixels on the CPU when it has them (painting writes there; the renderer may upload them).
struct Texture2D {
  std::string name;
  Image image;
  int version = 0;  // bumped by every change of the pixels
};
using TextureRef = std::shared_ptr<Texture2D>;

// The look of the colliders, meshes and wheels on its object and below it (down to the next
// Material), and everything the shader it names reads: keywords and typed properties.
//
// - A material may stand in the slots of many MeshRenderers (one car's lamps share one); a change
//   to it shows wherever it stands. Copy() makes an independent material on a given object, for
//   one car or one renderer of its own (MeshRenderer::material does so on first ask).
// - Properties are what the shader has (AddProperty, or a copy's source): HasProperty answers
//   for them only. Setting a property the shader lacks stores it all the same (it reads back),
//   as the engine the content was made for does.
// - Property ids (PropertyToID) are fixed for the engine's run: the same name, the same id.
// - propertyWrites counts every Set: code that writes only on change can show it.
class Material final : public Component {
 public:
  Color color{0.75f, 0.75f, 0.75f, 1};
  bool visible = true;
  std::string shader;  // the shader it is for ("Car/Light", "Car/Glass", ...), as the content names it
  static Material* Of(const GameObject* go);

  // Another material with the same looks, shader, keywords and properties, on `holder`.
  Material* Copy(GameObject* holder) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& keywords() const { return keywords_; }

  static int PropertyToID(std::string_view name);
  static const std::string& PropertyName(int id);
  // Declares a property of the shader with its value.
  void AddProperty(std::string_view name, Color value);
  void AddProperty(std::string_view name, float value);
  void AddProperty(std::string_view name, int value);
  void AddProperty(std::string_view name, TextureRef value);
  bool HasProperty(int id) const;
  bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }

  void SetColor(int id, Color value);
  void SetColor(std::string_view name, Color value) { SetColor(PropertyToID(name), value); }
  Color GetColor(int id) const;
  Color GetColor(std::string_view name) const { return GetColor(PropertyToID(name)); }
  void SetFloat(int id, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(PropertyToID(name), value); }
  float GetFloat(int id) const;
  float GetFloat(std::string_view name) const { return GetFloat(PropertyToID(name)); }
  void SetInt(int id, int value);
  void SetInt(std::string_view name, int value) { SetInt(PropertyToID(name), value); }
  int GetInt(int id) const;
  int GetInt(std::string_view name) const { return GetInt(PropertyToID(name)); }
  void SetTexture(int id, TextureRef value);
  void SetTexture(std::string_view name, TextureRef value) {
    SetTexture(PropertyToID(name), std::move(value));
  }
  TextureRef GetTexture(int id) const;
  TextureRef GetTexture(std::string_view name) const { return GetTexture(PropertyToID(name)); }

  int propertyWrites() const { return writes_; }

 private:
  struct Value {
    enum class Kind { Color, Float, Int, Texture } kind = Kind::Float;
    Color c;
    float f = 0;
    int i = 0;
    TextureRef t;
  };
  Value& Slot(int id, Value::Kind kind);
  const Value* Find(int id) const;
  std::vector<std::string> keywords_;
  std::vector<std::pair<int, Value>> values_;
  std::vector<int> declared_;
  int writes_ = 0;
};

// Draws its object's MeshFilter with the materials in its slots (slot 0 colours it). Slots hold
// materials that may be shared with other renderers.
class MeshRenderer final : public Component {
 public:
  const std::vector<Ref<Material>>& sharedMaterials() const { return slots_; }
  // Writes the slots back (counted: materialWrites).
  void SetSharedMaterials(std::vector<Ref<Material>> materials);
  Material* sharedMaterial(int index = 0) const;
  // This renderer's own copy of the material in slot `index`: made on the first ask (on the
  // renderer's object) and put in the slot; later asks give the same copy. Null for an empty slot.
  Material* material(int index = 0);
  int materialWrites() const { return writes_; }

 private:
  std::vector<Ref<Material>> slots_;
  std::vector<Ref<Material>> own_;
  int writes_ = 0;
};

// Triangles in the object's local space, shared between the objects that show them.
struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;  // three indices a triangle
  int vertexCount() const { return static_cast<int>(vertices.size()); }
};

class MeshFilter final : public Component {
 public:
  std::shared_ptr<const Mesh> sharedMesh;
  // The object's own copy, made from the shared mesh the first time it is asked for (and then
  // drawn in its place). Copies cost memory per object: ask only to change it.
  Mesh& mesh();
  bool hasOwnMesh() const { return own_ != nullptr; }
  // The mesh drawn: the own copy when there is one, else the shared one (may be null).
  const Mesh* drawnMesh() const { return own_ ? own_.get() : sharedMesh.get(); }

 private:
  std::shared_ptr<Mesh> own_;
};

// Sky, sun and fog of the current engine's world (reset with every new engine).
struct RenderSettings {
  Color skyTop{0.23f, 0.45f, 0.78f, 1};
  Color skyHorizon{0.72f, 0.83f, 0.93f, 1};
  Color groundFar{0.45f, 0.5f, 0.45f, 1};
  Vec3 sunDirection{-0.4f, -0.8f, 0.45f};  // the way the light travels
  Color sunColor{1.0f, 0.96f, 0.88f, 1};
  Color ambient{0.55f, 0.58f, 0.63f, 1};
  float fogStart = 150, fogEnd = 900;  // metres
  static RenderSettings& Current();
};

// ---------------------------------------------------------------------------------------------
// The server

enum class RenderBackend { Window, Offscreen };

struct RenderOptions {
  RenderBackend backend = RenderBackend::Offscreen;
  int width = 1280, height = 720;
  std::string title = "Dentmoor";
  bool vsync = true;
};

class RenderServer final : public Renderer {
 public:
  // Opens the window or the offscreen buffer with an OpenGL 3.3 core context; null and *error
  // when the machine can't (no display, no OSMesa, no such GL). Sets the Screen size.
  static std::unique_ptr<RenderServer> Create(const RenderOptions& opt, std::string* error);
  ~RenderServer() override;
  RenderServer(const RenderServer&) = delete;
  RenderServer& operator=(const RenderServer&) = delete;

  RenderBackend backend() const;
  // Draws the frame (Engine step 5) and, in a window, shows it.
  void Render() override;
  // The last frame drawn, as it was shown.
  Image ReadFrame();
  // The camera's view alone (no UI) into a w × h target with a 32-bit depth buffer.
  Image RenderCamera(const Camera* cam, int w, int h);
  // Window events into the engine's input: keys, text, the mouse and touches as the UI's
  // pointer, resizes as the Screen size. False once the window was asked to close.
  bool PumpEvents();
  // Waits until everything asked of the GL is drawn (for timing it).
  void Finish();
  // The OpenGL renderer's name ("llvmpipe ..."), for the log.
  std::string DeviceName() const;

  // The server that is open (the last one made), else null: the null renderer.
  static RenderServer* Current();

  struct Impl;

 private:
  RenderServer();
  std::unique_ptr<Impl> impl_;
};

namespace Graphics {
// The camera's picture at w × h through the open RenderServer; without one (the null renderer)
// a transparent picture of that size.
Image RenderCamera(const Camera* cam, int w, int h);
}  // namespace Graphics

}  // namespace dm
