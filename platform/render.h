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
//   grey without one). Triggers are never drawn; a Material with visible = false hides what it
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

// The colour of the colliders, meshes and wheels on its object and below it (down to the next
// Material).
class Material final : public Component {
 public:
  Color color{0.75f, 0.75f, 0.75f, 1};
  bool visible = true;
  static Material* Of(const GameObject* go);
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
