// Inside the render server: the GL context back ends, the drawing passes and their shared state.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render.h"
#include "platform/render/gl.h"

namespace dm::render {

// A place to draw with an OpenGL 3.3 core context current on this thread.
class Context {
 public:
  virtual ~Context() = default;
  virtual void* GetProc(const char* name) = 0;
  // Size of the default framebuffer in pixels.
  virtual void DrawableSize(int& w, int& h) = 0;
  virtual void Present() {}
  // Window events; false once a close was asked for.
  virtual bool PumpEvents() { return true; }
  virtual bool isWindow() const { return false; }
};
std::unique_ptr<Context> MakeOffscreenContext(int w, int h, std::string* error);
std::unique_ptr<Context> MakeWindowContext(const RenderOptions& opt, std::string* error);

// A 4 × 4 matrix, columns first (as GL reads it).
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 Pose(Vec3 p, Quat q, Vec3 scale);
  static Mat4 Perspective(float fovYDeg, float aspect, float zn, float zf);
  static Mat4 Ortho(float w, float h);
  // World to view: the camera looks along its +z, GL looks along -z, so z is flipped.
  static Mat4 View(Vec3 p, Quat q);
  Mat4 operator*(const Mat4& o) const;
};

struct Vertex {
  float x, y, z, nx, ny, nz;
};
struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};

struct UiVertex {
  float x, y, u, v;
  float r, g, b, a;
};

// Glyphs of one face at one pixel size, packed into the shared atlas.
struct Glyph {
  int w = 0, h = 0, left = 0, top = 0;
  float advance = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class Fonts;
struct FontsDeleter {
  void operator()(Fonts* f) const;
};

// A colour target with a depth buffer.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
  void Resize(const gl::Api& gl, int w, int h);
  void Release(const gl::Api& gl);
};

}  // namespace dm::render

namespace dm {

struct RenderServer::Impl {
  RenderBackend backend = RenderBackend::Offscreen;
  std::unique_ptr<render::Context> ctx;
  gl::Api gl;
  std::string device;

  GLuint litProgram = 0, skyProgram = 0, uiProgram = 0;
  render::GpuMesh cube, sphere, cylinder, quad;
  GLuint uiVao = 0, uiVbo = 0, whiteTex = 0;
  render::Target frame;   // what the window shows and ReadFrame reads
  render::Target camera;  // RenderCamera's target
  std::unique_ptr<render::Fonts, render::FontsDeleter> fonts;

  // Meshes of mesh colliders and mesh filters, by the vertex data they were made from.
  struct MeshEntry {
    render::GpuMesh gpu;
    size_t vertices = 0, triangles = 0;
    int64_t usedFrame = 0;
    // For a shared mesh: the mesh itself, so a new mesh at a freed one's address is not
    // taken for it.
    std::weak_ptr<const void> owner;
    bool owned = false;
  };
  std::unordered_map<const void*, MeshEntry> meshes;

  // The two last physics poses of interpolated bodies.
  struct BodyPoses {
    Vec3 prevPos, curPos;
    Quat prevRot, curRot;
    int64_t step = -1;
  };
  std::unordered_map<uint64_t, BodyPoses> bodies;
  int64_t lastFixedStep = -1;
  int64_t frameCounter = 0;

  bool Init(std::string* error);
  void Shutdown();
  GLuint Program(const char* vs, const char* fs, std::string* error);
  render::GpuMesh Upload(const std::vector<render::Vertex>& v);
  void Free(render::GpuMesh& m);

  // Passes.
  void TrackBodies();
  void DrawWorld(const Camera* cam, int w, int h);
  void DrawSky(const render::Mat4& viewProj, Vec3 eye, int w, int h);
  void DrawUi(int w, int h);
  Image ReadTarget(const render::Target& t);
};

}  // namespace dm
