// The render server: its context, programs, shapes and targets, and the frame it draws.
#include <cmath>
#include <cstring>

#include "platform/render/internal.h"

namespace dm {

// ---------------------------------------------------------------------------------------------
// Looks

Material* Material::Of(const GameObject* go) {
  for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
    // The renderer's slot 0 wins over a Material component on the same object. When that slot is
    // empty the search goes on to the component and then to the parent.
    if (const MeshRenderer* r = t->gameObject()->GetComponent<MeshRenderer>())
      if (Material* m = r->sharedMaterial(0)) return m;
    if (Material* m = t->gameObject()->GetComponent<Material>()) return m;
  }
  return nullptr;
}

Mesh& MeshFilter::mesh() {
  // The copy is made on the first call only, so a sharedMesh assigned later does not change what
  // this returns.
  if (!own_) own_ = std::make_shared<Mesh>(sharedMesh ? *sharedMesh : Mesh{});
  return *own_;
}

namespace {
RenderSettings& SettingsStore() {
  // Built on first use, and the reset assigns into it, so references from Current stay valid from
  // one engine to the next.
  static RenderSettings s;
  return s;
}
// Each new engine starts with the default sky.
const EngineReset kSettingsReset([] { SettingsStore() = RenderSettings{}; });
}  // namespace

RenderSettings& RenderSettings::Current() {
  return SettingsStore();
}

// ---------------------------------------------------------------------------------------------
// Matrices

namespace render {

Mat4 Mat4::Pose(Vec3 p, Quat q, Vec3 s) {
  Vec3 x = q * Vec3{1, 0, 0} * s.x, y = q * Vec3{0, 1, 0} * s.y, z = q * Vec3{0, 0, 1} * s.z;
  Mat4 r;
  float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
  std::memcpy(r.m, v, sizeof v);
  return r;
}

Mat4 Mat4::Perspective(float fovY, float aspect, float zn, float zf) {
  // f scales y so that half the field of view reaches the edge: 90 degrees gives f = 1. With zn =
  // 1 and zf = 3 the z terms are -2 and -3, so a point at depth 1 comes out at -1 and one at depth
  // 3 at 3 / 3 = 1.
  float f = 1.0f / std::tan(fovY * 0.5f * kDeg2Rad);
  Mat4 r;
  float v[16] = {f / aspect,
                 0,
                 0,
                 0,
                 0,
                 f,
                 0,
                 0,
                 0,
                 0,
                 (zf + zn) / (zn - zf),
                 -1,
                 0,
                 0,
                 2 * zf * zn / (zn - zf),
                 0};
  std::memcpy(r.m, v, sizeof v);
  return r;
}

Mat4 Mat4::Ortho(float w, float h) {
  Mat4 r;
  // Pixels to clip space with the origin at the bottom left: x = 0 goes to -1 and x = w to 2 - 1 =
  // 1, and y likewise.
  float v[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
  std::memcpy(r.m, v, sizeof v);
  return r;
}

Mat4 Mat4::View(Vec3 p, Quat q) {
  Quat inv = q.Inverse();
  // Turning the world axes by the inverse gives the columns of the inverse rotation; negating each
  // z then maps the camera's forward to GL's -z. A camera at (0, 0, -10) with no rotation puts the
  // world origin at z = -10, in front of it. The single flip also reverses the winding of
  // triangles.
  Vec3 x = inv * Vec3{1, 0, 0}, y = inv * Vec3{0, 1, 0}, z = inv * Vec3{0, 0, 1};
  Vec3 t = inv * (-p);
  // Rows: camera right, up and -forward.
  Mat4 r;
  float v[16] = {x.x, x.y, -x.z, 0, y.x, y.y, -y.z, 0, z.x, z.y, -z.z, 0, t.x, t.y, -t.z, 1};
  std::memcpy(r.m, v, sizeof v);
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      // Element (row, column) sits at m[column * 4 + row]. The product applies o first and then
      // this matrix, so a chain reads projection * view * model.
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

void Target::Resize(const gl::Api& g, int nw, int nh) {
  // At the same size the target is kept and nothing is bound, so callers bind the framebuffer
  // themselves after this call.
  if (fbo && nw == w && nh == h) return;
  Release(g);
  w = nw;
  h = nh;
  g.GenFramebuffers(1, &fbo);
  g.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  g.GenTextures(1, &color);
  g.BindTexture(GL_TEXTURE_2D, color);
  g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  g.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  g.GenRenderbuffers(1, &depth);
  g.BindRenderbuffer(GL_RENDERBUFFER, depth);
  g.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, w, h);
  g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (g.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("render: a " + std::to_string(w) + "x" + std::to_string(h) +
               " target is not complete");
}

void Target::Release(const gl::Api& g) {
  // Names still at 0 are skipped, so this can run on a target never made, and twice.
  if (fbo) g.DeleteFramebuffers(1, &fbo);
  if (color) g.DeleteTextures(1, &color);
  if (depth) g.DeleteRenderbuffers(1, &depth);
  fbo = color = depth = 0;
  w = h = 0;
}

namespace {

void AddQuad(std::vector<Vertex>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  // Two triangles, a-b-c and a-c-d, that share the diagonal from a to c; the corners must be given
  // in order around the quad.
  for (Vec3 p : {a, b, c, a, c, d}) v.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
}

std::vector<Vertex> CubeVertices() {
  std::vector<Vertex> v;
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-1.0f, 1.0f}) {
      Vec3 n, u, w;
      n[axis] = s;
      // u and w span the face: for axis 1 (y) they are z and x. Both faces of an axis list their
      // corners in the same order, so they wind opposite ways seen from outside, and back-face
      // culling would drop one of them.
      u[(axis + 1) % 3] = 1;
      w[(axis + 2) % 3] = 1;
      Vec3 c = n * h;
      AddQuad(v, c - u * h - w * h, c + u * h - w * h, c + u * h + w * h, c - u * h + w * h, n);
    }
  return v;
}

std::vector<Vertex> SphereVertices() {
  std::vector<Vertex> v;
  const int rings = 12, segs = 20;
  auto at = [&](int r, int s) {
    // th runs from the +y pole down to -y, and ph once around y. On a unit sphere the position is
    // also the normal, which is why each point is pushed twice.
    float th = kPi * r / rings, ph = 2 * kPi * s / segs;
    return Vec3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      // In the top ring a and d meet in the pole and in the bottom ring b and c do, so one
      // triangle of each of those quads has no area and draws nothing. In all that is 12 * 20 * 6
      // = 1440 vertices.
      Vec3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      for (Vec3 p : {a, b, c, a, c, d}) v.push_back({p.x, p.y, p.z, p.x, p.y, p.z});
    }
  return v;
}

// Radius 1 around the x axis, from x = -0.5 to 0.5 (a wheel's shape).
std::vector<Vertex> CylinderVertices() {
  std::vector<Vertex> v;
  const int segs = 24;
  for (int s = 0; s < segs; ++s) {
    float a0 = 2 * kPi * s / segs, a1 = 2 * kPi * (s + 1) / segs;
    Vec3 p0{0, std::cos(a0), std::sin(a0)}, p1{0, std::cos(a1), std::sin(a1)};
    Vec3 l{-0.5f, 0, 0}, r{0.5f, 0, 0};
    Vec3 n0 = p0, n1 = p1;
    v.push_back({l.x + p0.x, p0.y, p0.z, n0.x, n0.y, n0.z});
    v.push_back({r.x + p0.x, p0.y, p0.z, n0.x, n0.y, n0.z});
    v.push_back({r.x + p1.x, p1.y, p1.z, n1.x, n1.y, n1.z});
    v.push_back({l.x + p0.x, p0.y, p0.z, n0.x, n0.y, n0.z});
    v.push_back({r.x + p1.x, p1.y, p1.z, n1.x, n1.y, n1.z});
    v.push_back({l.x + p1.x, p1.y, p1.z, n1.x, n1.y, n1.z});
    for (float side : {-0.5f, 0.5f}) {
      Vec3 n{side * 2, 0, 0};
      v.push_back({side, 0, 0, n.x, 0, 0});
      v.push_back({side, p0.y, p0.z, n.x, 0, 0});
      v.push_back({side, p1.y, p1.z, n.x, 0, 0});
    }
  }
  return v;
}

// uNormal is apart from uModel because a non-uniform scale would tilt normals turned by the model
// matrix.
const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uNormal;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(uNormal) * aNormal;
  gl_Position = uViewProj * w;
})";

// Ambient light is scaled by the normal's height: 1.0 facing up, 0.78 sideways, 0.56 facing down.
// Fog rises from none at distance uFog.x to full at uFog.y; the max keeps the divisor at 1 or more
// when the two are equal.
const char* kLitFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 frag;
void main() {
  vec3 n = normalize(vNormal);
  // Lit from the side the eye sees, whatever way a mesh's triangles wind.
  if (dot(n, uEye - vWorld) < 0.0) n = -n;
  float sun = max(dot(n, -uSunDir), 0.0);
  float sky = 0.78 + 0.22 * n.y;
  vec3 c = uColor.rgb * (uAmbient * sky + uSunColor * sun * 0.8);
  float f = clamp((length(vWorld - uEye) - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
  frag = vec4(mix(c, uFogColor, f), uColor.a);
})";

// One triangle reaching out to 3 covers the whole screen, its corners picked by gl_VertexID, so
// the draw needs three vertices and no buffer.
const char* kSkyVs = R"(#version 330 core
const vec2 pts[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
out vec2 vNdc;
void main() {
  vNdc = pts[gl_VertexID];
  gl_Position = vec4(vNdc, 0.0, 1.0);
})";

// Each pixel is carried back to the far plane, and the ray from the eye to it picks the colour.
// Below the horizon the ground colour is full once dir.y reaches -1/6. Of the sun's two terms, the
// power of 900 is a small disc and the power of 12 a wide glow.
const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 frag;
void main() {
  vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(p.xyz / p.w - uEye);
  vec3 c;
  if (dir.y >= 0.0)
    c = mix(uHorizon, uTop, pow(clamp(dir.y, 0.0, 1.0), 0.55));
  else
    c = mix(uHorizon, uGround, clamp(-dir.y * 6.0, 0.0, 1.0));
  float s = max(dot(dir, -uSunDir), 0.0);
  c += uSunColor * (pow(s, 900.0) * 1.5 + pow(s, 12.0) * 0.12);
  frag = vec4(c, 1.0);
})";

const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
})";

// Only the red channel is read, as coverage: it fits the one-channel atlas, and a white texel
// leaves the vertex colour as it is.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 frag;
void main() {
  frag = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
})";

}  // namespace

}  // namespace render

// ---------------------------------------------------------------------------------------------

bool gl::Api::Load(void* (*getProc)(const char*), std::string* missing) {
// Expanded for each entry of DM_GL_FUNCTIONS; it returns at the first function not found, and the
// rest are not looked up.
#define DM_GL_LOAD(type, name)                        \
  name = reinterpret_cast<type>(getProc("gl" #name)); \
  if (!name) {                                        \
    if (missing) *missing = "gl" #name;               \
    return false;                                     \
  }
  DM_GL_FUNCTIONS(DM_GL_LOAD)
#undef DM_GL_LOAD
  return true;
}

namespace {
// Load takes a plain function pointer, which can't carry a context, so Init sets this around the
// call and clears it after.
render::Context* g_proc_ctx = nullptr;
void* ProcThunk(const char* name) {
  return g_proc_ctx ? g_proc_ctx->GetProc(name) : nullptr;
}
}  // namespace

GLuint RenderServer::Impl::Program(const char* vs, const char* fs, std::string* error) {
  auto compile = [&](GLenum kind, const char* src) -> GLuint {
    GLuint s = gl.CreateShader(kind);
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
      *error = std::string("a shader does not compile: ") + log;
      gl.DeleteShader(s);
      return 0;
    }
    return s;
  };
  GLuint v = compile(GL_VERTEX_SHADER, vs);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs);
  if (!f) {
    gl.DeleteShader(v);
    return 0;
  }
  GLuint p = gl.CreateProgram();
  gl.AttachShader(p, v);
  gl.AttachShader(p, f);
  gl.LinkProgram(p);
  // Shaders attached to a program are only marked here; GL frees them along with the program.
  gl.DeleteShader(v);
  gl.DeleteShader(f);
  GLint ok = 0;
  gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
    *error = std::string("a shader program does not link: ") + log;
    gl.DeleteProgram(p);
    return 0;
  }
  return p;
}

render::GpuMesh RenderServer::Impl::Upload(const std::vector<render::Vertex>& v) {
  render::GpuMesh m;
  gl.GenVertexArrays(1, &m.vao);
  gl.BindVertexArray(m.vao);
  gl.GenBuffers(1, &m.vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(render::Vertex)),
                v.data(), GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  // Position at byte 0 and normal at byte 12 of a 24-byte Vertex, matching locations 0 and 1 in
  // the lit shader. A change to Vertex must be made here too.
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(render::Vertex), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(render::Vertex),
                         reinterpret_cast<void*>(3 * sizeof(float)));
  m.count = static_cast<GLsizei>(v.size());
  return m;
}

void RenderServer::Impl::Free(render::GpuMesh& m) {
  if (m.vbo) gl.DeleteBuffers(1, &m.vbo);
  if (m.vao) gl.DeleteVertexArrays(1, &m.vao);
  m = {};
}

bool RenderServer::Impl::Init(std::string* error) {
  g_proc_ctx = ctx.get();
  std::string missing;
  bool loaded = gl.Load(&ProcThunk, &missing);
  g_proc_ctx = nullptr;
  if (!loaded) {
    *error = "the OpenGL context lacks " + missing;
    return false;
  }
  const char* name = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  device = std::string(name ? name : "?") + " (OpenGL " + (version ? version : "?") + ")";
  // Each program is tried only if the one before it was built, so error keeps the first failure
  // and uiProgram stands for all three.
  litProgram = Program(render::kLitVs, render::kLitFs, error);
  skyProgram = litProgram ? Program(render::kSkyVs, render::kSkyFs, error) : 0;
  uiProgram = skyProgram ? Program(render::kUiVs, render::kUiFs, error) : 0;
  if (!uiProgram) return false;
  cube = Upload(render::CubeVertices());
  sphere = Upload(render::SphereVertices());
  cylinder = Upload(render::CylinderVertices());
  gl.GenVertexArrays(1, &uiVao);
  gl.BindVertexArray(uiVao);
  gl.GenBuffers(1, &uiVbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo);
  gl.EnableVertexAttribArray(0);
  // The VAO keeps this layout and its buffer: position at byte 0, uv at 8 and colour at 16 of the
  // 32-byte UiVertex. DrawUi only refills the buffer.
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(render::UiVertex), nullptr);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(render::UiVertex),
                         reinterpret_cast<void*>(2 * sizeof(float)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(render::UiVertex),
                         reinterpret_cast<void*>(4 * sizeof(float)));
  const uint8_t white = 255;
  gl.GenTextures(1, &whiteTex);
  gl.BindTexture(GL_TEXTURE_2D, whiteTex);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

Image RenderServer::Impl::ReadTarget(const render::Target& t) {
  Image img(t.w, t.h);
  if (!t.fbo || img.empty()) return img;
  gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL's rows already run from the bottom, as Image's do.
  gl.ReadPixels(0, 0, t.w, t.h, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  return img;
}

// ---------------------------------------------------------------------------------------------

namespace {
// The server the game's pictures come from (one a process: there is one GL context).
RenderServer* g_current = nullptr;
}  // namespace

RenderServer::RenderServer() : impl_(std::make_unique<Impl>()) {}

RenderServer::~RenderServer() {
  // Both places are compared with this first, because a newer server may have taken either of
  // them.
  if (Engine::Exists() && Engine::Get().renderer() == this) Engine::Get().SetRenderer(nullptr);
  if (g_current == this) g_current = nullptr;
  impl_->Shutdown();
}

void RenderServer::Impl::Shutdown() {
  // GL objects have to go while the context still lives, so ctx is reset last; ~Fonts also calls
  // GL. After an Init that stopped at a lacking function the names are still 0, so no unloaded
  // function gets called. With ctx gone a second call returns here.
  if (!ctx) return;
  for (auto& [k, e] : meshes) Free(e.gpu);
  meshes.clear();
  Free(cube);
  Free(sphere);
  Free(cylinder);
  if (uiVbo) gl.DeleteBuffers(1, &uiVbo);
  if (uiVao) gl.DeleteVertexArrays(1, &uiVao);
  if (whiteTex) gl.DeleteTextures(1, &whiteTex);
  frame.Release(gl);
  camera.Release(gl);
  fonts.reset();
  for (GLuint p : {litProgram, skyProgram, uiProgram})
    if (p) gl.DeleteProgram(p);
  ctx.reset();
}

std::unique_ptr<RenderServer> RenderServer::Create(const RenderOptions& opt, std::string* error) {
  std::string why;
  if (opt.width < 16 || opt.height < 16 || opt.width > 8192 || opt.height > 8192) {
    if (error)
      *error = "a picture of " + std::to_string(opt.width) + "x" + std::to_string(opt.height) +
               " can't be drawn (16 to 8192 a side)";
    return nullptr;
  }
  std::unique_ptr<RenderServer> s(new RenderServer());
  s->impl_->backend = opt.backend;
  s->impl_->ctx = opt.backend == RenderBackend::Window
                      ? render::MakeWindowContext(opt, &why)
                      : render::MakeOffscreenContext(opt.width, opt.height, &why);
  // On failure s is destroyed on return, and Shutdown frees whatever Init had made.
  if (!s->impl_->ctx || !s->impl_->Init(&why)) {
    if (error) *error = why;
    return nullptr;
  }
  int w = 0, h = 0;
  // The drawable size can differ from the one asked for, so Screen takes the real one.
  s->impl_->ctx->DrawableSize(w, h);
  if (w > 0 && h > 0) Screen::SetSize(w, h);
  g_current = s.get();
  return s;
}

RenderBackend RenderServer::backend() const {
  return impl_->backend;
}

std::string RenderServer::DeviceName() const {
  return impl_->device;
}

RenderServer* RenderServer::Current() {
  return g_current;
}

void RenderServer::Render() {
  Impl& im = *impl_;
  int w = 0, h = 0;
  im.ctx->DrawableSize(w, h);
  // With no area to draw on, the whole frame is skipped, Present included.
  if (w <= 0 || h <= 0) return;
  im.TrackBodies();
  im.frame.Resize(im.gl, w, h);
  im.gl.BindFramebuffer(GL_FRAMEBUFFER, im.frame.fbo);
  im.DrawWorld(Camera::main(), w, h);
  im.DrawUi(w, h);
  if (im.ctx->isWindow()) {
    // The picture is drawn into frame first so that ReadFrame can read it after Present; both
    // sides have the same size, so the copy is one to one.
    im.gl.BindFramebuffer(GL_READ_FRAMEBUFFER, im.frame.fbo);
    im.gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    im.gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    im.ctx->Present();
  }
}

Image RenderServer::ReadFrame() {
  return impl_->ReadTarget(impl_->frame);
}

Image RenderServer::RenderCamera(const Camera* cam, int w, int h) {
  Impl& im = *impl_;
  if (w <= 0 || h <= 0) return Image();
  im.TrackBodies();
  // A target of its own, so a camera's picture leaves what ReadFrame returns alone. No UI is drawn
  // into it.
  im.camera.Resize(im.gl, w, h);
  im.gl.BindFramebuffer(GL_FRAMEBUFFER, im.camera.fbo);
  im.DrawWorld(cam, w, h);
  Image img = im.ReadTarget(im.camera);
  // A picture is opaque: what the sky left in the alpha channel is not see-through.
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

void RenderServer::Finish() {
  impl_->gl.Finish();
}

bool RenderServer::PumpEvents() {
  return impl_->ctx->PumpEvents();
}

namespace Graphics {
Image RenderCamera(const Camera* cam, int w, int h) {
  // With no server the caller still gets an image of the asked size, with nothing drawn in it.
  if (RenderServer* s = RenderServer::Current()) return s->RenderCamera(cam, w, h);
  return Image(w, h);
}
}  // namespace Graphics

}  // namespace dm
