// The world pass: sky, then every shape the scene holds, lit by the sun.
#include <cmath>

#include "platform/physics.h"
#include "platform/render/internal.h"
#include "platform/vehicle.h"

namespace dm {

using render::Mat4;

namespace {

// How an object is drawn when its body is drawn between physics steps: the drawn pose of the
// body times the inverse of its real pose.
struct Correction {
  // While false, Point and Rot hand their argument back unchanged, so an object without a tracked
  // body is drawn at its real pose.
  bool any = false;
  Vec3 bodyPos, visPos;
  Quat bodyRot, visRot;
  // Expresses p in the body's real frame, then places it in the drawn one. With no rotation, a
  // body at x = 10 drawn at x = 9.5 moves a point at x = 11 to 10.5.
  Vec3 Point(Vec3 p) const {
    return any ? visPos + visRot * (bodyRot.Inverse() * (p - bodyPos)) : p;
  }
  Quat Rot(Quat q) const { return any ? visRot * (bodyRot.Inverse() * q) : q; }
};

}  // namespace

// Records two poses per interpolated body, the current one and the one before it, which DrawWorld
// blends between. The step number stored with them tells a pose reached by simulation from one set
// between steps.
void RenderServer::Impl::TrackBodies() {
  Engine& e = Engine::Get();
  int64_t step = e.fixedStepCount();
  for (Rigidbody* rb : e.FindObjectsOfType<Rigidbody>()) {
    if (rb->interpolation() == RigidbodyInterpolation::None || rb->isKinematic()) continue;
    Vec3 p = rb->transform()->position();
    Quat q = rb->transform()->rotation();
    auto [it, fresh] = bodies.try_emplace(rb->InstanceId());
    BodyPoses& b = it->second;
    // A body seen for the first time has no earlier pose, so both are set to the present one and
    // blending gives that same pose.
    if (fresh) {
      b.prevPos = b.curPos = p;
      b.prevRot = b.curRot = q;
      b.step = step;
      continue;
    }
    // A changed step count means physics has run: the last known pose becomes the start of the
    // blend and the new one its end. Without this check, a second call within the same step would
    // overwrite the start and the motion would stall.
    if (b.step != step) {
      b.prevPos = b.curPos;
      b.prevRot = b.curRot;
      b.curPos = p;
      b.curRot = q;
      b.step = step;
    } else if (!(b.curPos == p) || !(b.curRot == q)) {
      // Moved by the game between steps: a teleport, drawn where it is.
      b.prevPos = b.curPos = p;
      b.prevRot = b.curRot = q;
    }
    // A jump of more than 10 units since the last recorded pose is treated as a teleport too, so
    // the body isn't drawn sweeping across the gap.
    if (Vec3::Distance(b.prevPos, b.curPos) > 10) {
      b.prevPos = b.curPos;
      b.prevRot = b.curRot;
    }
  }
  // Bodies gone for a while are forgotten.
  if (bodies.size() > 256 && step % 64 == 0)
    std::erase_if(bodies, [step](const auto& kv) { return step - kv.second.step > 500; });
  lastFixedStep = step;
}

// Inverts the view-projection and hands it to the sky program together with the eye and the
// colours, then draws a single triangle. It changes no depth state itself; DrawWorld turns the
// depth test off beforehand.
void RenderServer::Impl::DrawSky(const Mat4& viewProj, Vec3 eye, int w, int h) {
  (void)w;
  (void)h;
  // The inverse of the view-projection, by Gauss-Jordan on the 4 × 4 matrix.
  float a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Mat4 stores columns one after another, so row 1, column 2 is m[9]. The right half of each
      // row starts as the identity and ends up as the inverse.
      a[r][c] = viewProj.m[c * 4 + r];
      a[r][c + 4] = r == c ? 1.0f : 0.0f;
    }
  for (int c = 0; c < 4; ++c) {
    // Taking the largest remaining entry of the column as pivot avoids dividing by zero or by a
    // tiny number when a row swap can prevent it.
    int piv = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[piv][k]);
    float d = a[c][c];
    // A matrix that can't be inverted leaves the sky undrawn, and the horizon colour from
    // DrawWorld's clear stays visible.
    if (std::fabs(d) < 1e-12f) return;
    for (int k = 0; k < 8; ++k) a[c][k] /= d;
    for (int r = 0; r < 4; ++r)
      if (r != c) {
        // The factor is copied first because the loop below overwrites a[r][c] when k reaches c;
        // the later columns still need the old value. The pivot d is copied for the same reason.
        float f = a[r][c];
        for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
      }
  }
  Mat4 inv;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) inv.m[c * 4 + r] = a[r][c + 4];
  const RenderSettings& s = RenderSettings::Current();
  Vec3 sun = s.sunDirection.Normalized();
  gl.UseProgram(skyProgram);
  gl.UniformMatrix4fv(gl.GetUniformLocation(skyProgram, "uInvViewProj"), 1, GL_FALSE, inv.m);
  gl.Uniform3f(gl.GetUniformLocation(skyProgram, "uEye"), eye.x, eye.y, eye.z);
  gl.Uniform3f(gl.GetUniformLocation(skyProgram, "uTop"), s.skyTop.r, s.skyTop.g, s.skyTop.b);
  gl.Uniform3f(gl.GetUniformLocation(skyProgram, "uHorizon"), s.skyHorizon.r, s.skyHorizon.g,
               s.skyHorizon.b);
  gl.Uniform3f(gl.GetUniformLocation(skyProgram, "uGround"), s.groundFar.r, s.groundFar.g,
               s.groundFar.b);
  gl.Uniform3f(gl.GetUniformLocation(skyProgram, "uSunDir"), sun.x, sun.y, sun.z);
  gl.Uniform3f(gl.GetUniformLocation(skyProgram, "uSunColor"), s.sunColor.r, s.sunColor.g,
               s.sunColor.b);
  gl.BindVertexArray(uiVao);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
}

void RenderServer::Impl::DrawWorld(const Camera* cam, int w, int h) {
  const RenderSettings& s = RenderSettings::Current();
  gl.Viewport(0, 0, w, h);
  // Clearing obeys the scissor box and the depth mask, so both are reset before glClear; otherwise
  // part of the picture or the old depth values could survive.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);
  gl.ClearColor(s.skyHorizon.r, s.skyHorizon.g, s.skyHorizon.b, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Without a camera the picture is just the horizon colour. The frame counter stands still as
  // well, so cached meshes don't age.
  if (!cam) return;
  Engine& e = Engine::Get();
  ++frameCounter;
  // The floor keeps the division below defined for a zero step length. With a step of 0.02 s and
  // 0.005 s accumulated, alpha is 0.25: a quarter of the way from the previous pose to the current
  // one.
  const double fixed = std::max(1e-6f, e.fixedDeltaTime());
  const float alpha = static_cast<float>(std::clamp(e.fixedStepAccumulator() / fixed, 0.0, 1.0));

  // Drawn poses of interpolated bodies, and each object's correction through its nearest body.
  std::unordered_map<const GameObject*, Correction> corrections;
  // Pairs the body's real pose with its drawn one. An untracked or kinematic body gets a
  // correction that changes nothing.
  auto bodyCorrection = [&](const Rigidbody* rb) {
    Correction c;
    auto it = bodies.find(rb->InstanceId());
    if (it == bodies.end() || rb->isKinematic()) return c;
    const BodyPoses& b = it->second;
    c.any = true;
    c.bodyPos = rb->transform()->position();
    c.bodyRot = rb->transform()->rotation();
    // Extrapolation runs ahead of the last step instead of blending up to it: at 20 units per
    // second with 0.01 s accumulated, the body is drawn 0.2 units further on. Its rotation stays
    // at the last recorded one.
    if (rb->interpolation() == RigidbodyInterpolation::Extrapolate) {
      c.visPos = b.curPos + rb->velocity() * static_cast<float>(e.fixedStepAccumulator());
      c.visRot = b.curRot;
    } else {
      c.visPos = Vec3::Lerp(b.prevPos, b.curPos, alpha);
      c.visRot = Quat::Slerp(b.prevRot, b.curRot, alpha);
    }
    return c;
  };
  // Worked out once per object and frame, including the result that nothing needs correcting. The
  // returned reference outlives later insertions, since an unordered_map doesn't move its elements
  // when it grows.
  auto correctionOf = [&](const GameObject* go) -> const Correction& {
    auto it = corrections.find(go);
    if (it != corrections.end()) return it->second;
    Correction c;
    // The search starts at the object itself and stops at the first body up the hierarchy, even an
    // inactive one; a body further up is then not consulted.
    for (const Transform* t = &go->transform(); t; t = t->parent())
      if (const Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>()) {
        if (rb->isActiveAndEnabled()) c = bodyCorrection(rb);
        break;
      }
    return corrections.emplace(go, c).first->second;
  };

  // The camera rides along with the car it follows, so the car stands still in the picture.
  Vec3 eye = cam->transform()->position();
  Quat look = cam->transform()->rotation();
  if (auto* kit = cam->GetComponentInParent<VehicleCamera>()) {
    VehicleController* car = kit->playerCar.get();
    int mode = static_cast<int>(kit->cameraMode);
    if (car && mode <= 5 && kit->isActiveAndEnabled() && kit->transform()->parent() == nullptr) {
      const Correction& c = correctionOf(car->gameObject());
      if (c.any) {
        // These two modes take the body's full correction, turning included, as if fixed to it.
        // The other modes are shifted by the body's offset alone and keep their own view
        // direction.
        if (kit->cameraMode == VehicleCamera::CameraMode::FPS ||
            kit->cameraMode == VehicleCamera::CameraMode::WHEEL) {
          eye = c.Point(eye);
          look = c.Rot(look);
        } else {
          eye = eye + (c.visPos - c.bodyPos);
        }
      }
    }
  }
  float aspect = static_cast<float>(w) / static_cast<float>(h);
  // The limits keep the projection invertible: the angle stays inside 0 to 180 degrees, the near
  // plane in front of the eye, and the far plane at least one unit beyond the near setting.
  Mat4 proj = Mat4::Perspective(std::clamp(cam->fieldOfView, 1.0f, 179.0f), aspect,
                                std::max(0.01f, cam->nearClipPlane),
                                std::max(cam->nearClipPlane + 1.0f, cam->farClipPlane));
  Mat4 viewProj = proj * Mat4::View(eye, look);

  // With the depth test off, OpenGL writes no depth either, so the sky leaves the cleared depth
  // untouched and the shapes drawn later cover it.
  gl.Disable(GL_DEPTH_TEST);
  DrawSky(viewProj, eye, w, h);

  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  // Both sides of a triangle are drawn, so neither the winding of a mesh nor a mirroring scale
  // makes faces disappear.
  gl.Disable(GL_CULL_FACE);
  // The program must be current before the uniforms below are set, because glUniform calls act on
  // the program in use.
  gl.UseProgram(litProgram);
  Vec3 sun = s.sunDirection.Normalized();
  GLint uModel = gl.GetUniformLocation(litProgram, "uModel");
  GLint uNormal = gl.GetUniformLocation(litProgram, "uNormal");
  GLint uColor = gl.GetUniformLocation(litProgram, "uColor");
  gl.UniformMatrix4fv(gl.GetUniformLocation(litProgram, "uViewProj"), 1, GL_FALSE, viewProj.m);
  gl.Uniform3f(gl.GetUniformLocation(litProgram, "uSunDir"), sun.x, sun.y, sun.z);
  gl.Uniform3f(gl.GetUniformLocation(litProgram, "uSunColor"), s.sunColor.r, s.sunColor.g,
               s.sunColor.b);
  gl.Uniform3f(gl.GetUniformLocation(litProgram, "uAmbient"), s.ambient.r, s.ambient.g,
               s.ambient.b);
  gl.Uniform3f(gl.GetUniformLocation(litProgram, "uEye"), eye.x, eye.y, eye.z);
  gl.Uniform3f(gl.GetUniformLocation(litProgram, "uFogColor"), s.skyHorizon.r, s.skyHorizon.g,
               s.skyHorizon.b);
  gl.Uniform2f(gl.GetUniformLocation(litProgram, "uFog"), s.fogStart, s.fogEnd);

  // A zero scale is turned away because the normal matrix divides by it; the capsule branch relies
  // on this to drop a cylinder of no length.
  auto draw = [&](const render::GpuMesh& m, Vec3 p, Quat q, Vec3 scale, Color c) {
    if (!(scale.x != 0 && scale.y != 0 && scale.z != 0) || !p.IsFinite() || !q.IsFinite()) return;
    Mat4 model = Mat4::Pose(p, q, scale);
    // Normals take the inverse scale so they stay perpendicular to stretched surfaces: a scale of
    // {2, 1, 1} multiplies their x by 0.5. The position is left out, as directions don't move.
    Mat4 normal = Mat4::Pose({0, 0, 0}, q, {1 / scale.x, 1 / scale.y, 1 / scale.z});
    gl.UniformMatrix4fv(uModel, 1, GL_FALSE, model.m);
    gl.UniformMatrix4fv(uNormal, 1, GL_FALSE, normal.m);
    gl.Uniform4f(uColor, c.r, c.g, c.b, c.a);
    gl.BindVertexArray(m.vao);
    gl.DrawArrays(GL_TRIANGLES, 0, m.count);
  };
  // Returns the uploaded form of a mesh, building it on first use or when its owner or counts
  // differ from the cached entry. Null means there was no usable triangle.
  auto meshOf = [&](const std::shared_ptr<const void>& owner, uint64_t id,
                    const std::vector<Vec3>& v,
                    const std::vector<int>& tris) -> const render::GpuMesh* {
    auto it = meshes.find(reinterpret_cast<const void*>(id));
    // An id may be a mesh's address, which a new mesh can reuse once the old one is gone.
    // Comparing the live owner catches that, and the owned flag keeps such entries apart from
    // those keyed by instance id.
    bool sameOwner =
        it != meshes.end() &&
        (owner ? (it->second.owned && it->second.owner.lock() == owner) : !it->second.owned);
    if (sameOwner && it->second.vertices == v.size() && it->second.triangles == tris.size()) {
      it->second.usedFrame = frameCounter;
      return &it->second.gpu;
    }
    if (it != meshes.end()) {
      // The GPU side is released by hand before the entry goes, since the entry holds the handle
      // needed for it.
      Free(it->second.gpu);
      meshes.erase(it);
    }
    std::vector<render::Vertex> out;
    out.reserve(tris.size());
    // Incomplete triples at the end are dropped: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      int ia = tris[i], ib = tris[i + 1], ic = tris[i + 2];
      int n = static_cast<int>(v.size());
      if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) continue;
      Vec3 a = v[ia], b = v[ib], c = v[ic];
      // Corners aren't shared between triangles; each gets its triangle's own normal, which gives
      // flat shading and lets the mesh be drawn without an index buffer.
      Vec3 nrm = Vec3::Cross(b - a, c - a).Normalized();
      for (Vec3 p : {a, b, c}) out.push_back({p.x, p.y, p.z, nrm.x, nrm.y, nrm.z});
    }
    if (out.empty()) return nullptr;
    // The counts kept are those of the source, not of the uploaded vertices, so a mesh with
    // skipped triangles still matches on the next frame.
    MeshEntry entry{Upload(out), v.size(), tris.size(), frameCounter, owner, owner != nullptr};
    return &meshes.emplace(reinterpret_cast<const void*>(id), entry).first->second.gpu;
  };

  const Color kDefault{0.75f, 0.75f, 0.75f, 1};
  for (GameObject* go : e.Objects()) {
    if (go->IsDestroying() || !go->activeInHierarchy()) continue;
    const Material* mat = nullptr;
    bool matLooked = false;
    // The material is looked up at most once per object, and only when a component needs it. A
    // separate flag is required because null is a valid answer, meaning visible in the default
    // grey.
    auto colour = [&](bool& visible) {
      if (!matLooked) {
        mat = Material::Of(go);
        matLooked = true;
      }
      visible = !mat || mat->visible;
      return mat ? mat->color : kDefault;
    };
    for (const auto& comp : go->components()) {
      Component* c = comp.get();
      if (c->IsDestroying() || !c->enabled()) continue;
      bool visible = true;
      if (auto* col = dynamic_cast<Collider*>(c)) {
        if (col->isTrigger()) continue;
        Color k = colour(visible);
        if (!visible) continue;
        const Correction& cr = correctionOf(go);
        const Transform* t = col->transform();
        Quat rot = cr.Rot(t->rotation());
        Vec3 ls = t->lossyScale();
        if (auto* box = dynamic_cast<BoxCollider*>(col)) {
          draw(cube, cr.Point(t->TransformPoint(box->center())), rot, Vec3::Scale(box->size(), ls),
               k);
        } else if (auto* sph = dynamic_cast<SphereCollider*>(col)) {
          // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with
          // scale {1, -3, 2} gives 1.5.
          float r = sph->radius() * std::max({std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)});
          draw(sphere, cr.Point(t->TransformPoint(sph->center())), rot, {r, r, r}, k);
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(col)) {
          int axis = std::clamp(cap->direction(), 0, 2);
          float sc[3] = {std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)};
          // The radius follows the larger of the two scales across the axis; for axis 1 (y) those
          // are z and x.
          float r = cap->radius() * std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
          // The height includes both round ends: height 2 and radius 0.5 at scale 1 leave a
          // cylinder of length 1. A capsule shorter than its two radii gets length 0 and shows as
          // two spheres in the same place.
          float len = std::max(0.0f, cap->height() * sc[axis] - 2 * r);
          Vec3 dir;
          dir[axis] = 1;
          Vec3 centre = cr.Point(t->TransformPoint(cap->center()));
          Vec3 wdir = rot * dir;
          // The cylinder's axis is x: turn it onto the capsule's axis.
          Quat onto = Quat::FromToRotation(Vec3::Right(), wdir);
          draw(cylinder, centre, onto, {len, r, r}, k);
          draw(sphere, centre + wdir * (len / 2), rot, {r, r, r}, k);
          draw(sphere, centre - wdir * (len / 2), rot, {r, r, r}, k);
        } else if (auto* mc = dynamic_cast<MeshCollider*>(col)) {
          if (const render::GpuMesh* m =
                  meshOf(nullptr, mc->InstanceId(), mc->vertices(), mc->triangles()))
            draw(*m, cr.Point(t->position()), rot, ls, k);
        }
      } else if (auto* mf = dynamic_cast<MeshFilter*>(c)) {
        const Mesh* mesh = mf->drawnMesh();
        Color k = colour(visible);
        if (!mesh || !visible) continue;
        const Correction& cr = correctionOf(go);
        const Transform* t = mf->transform();
        // An own copy is its own geometry; the shared one is uploaded once for all its users.
        uint64_t key = mf->hasOwnMesh() ? mf->InstanceId()
                                        : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(mesh));
        std::shared_ptr<const void> owner;
        // The owner goes along with the shared mesh because its key is an address; an own copy is
        // keyed by instance id and needs none.
        if (!mf->hasOwnMesh()) owner = mf->sharedMesh;
        if (const render::GpuMesh* m = meshOf(owner, key, mesh->vertices, mesh->triangles))
          draw(*m, cr.Point(t->position()), cr.Rot(t->rotation()), t->lossyScale(), k);
      } else if (auto* wheel = dynamic_cast<WheelCollider*>(c)) {
        // Called for the visibility it reports; the wheel is painted in fixed colours whatever the
        // material says.
        Color k = colour(visible);
        if (!visible) continue;
        (void)k;
        const Correction& cr = correctionOf(go);
        Vec3 p;
        Quat q;
        wheel->GetWorldPose(p, q);
        p = cr.Point(p);
        q = cr.Rot(q);
        // The width follows the radius down to a minimum: radius 0.4 gives 0.28, while radius 0.2
        // would give 0.14 and is raised to 0.18.
        float r = wheel->radius, width = std::max(0.18f, r * 0.7f);
        draw(cylinder, p, q, {width, r, r}, Color{0.09f, 0.09f, 0.1f, 1});
        // The rim's spokes show it turning.
        draw(cube, p, q, {width * 1.04f, r * 1.3f, r * 0.22f}, Color{0.72f, 0.72f, 0.75f, 1});
        // The same bar with y and z exchanged completes a cross. Both bars are 4% wider than the
        // tyre, so they stand out from its flat sides instead of being hidden inside.
        draw(cube, p, q, {width * 1.04f, r * 0.22f, r * 1.3f}, Color{0.72f, 0.72f, 0.75f, 1});
      }
    }
  }
  // Meshes nobody drew for a while are let go.
  if (frameCounter % 120 == 0)
    for (auto it = meshes.begin(); it != meshes.end();) {
      // The sweep runs every 120 frames and spares entries used within the last 240, so an unused
      // mesh goes 240 to 359 frames after its last draw.
      if (frameCounter - it->second.usedFrame < 240) {
        ++it;
        continue;
      }
      Free(it->second.gpu);
      it = meshes.erase(it);
    }
  gl.Disable(GL_DEPTH_TEST);
}

}  // namespace dm
