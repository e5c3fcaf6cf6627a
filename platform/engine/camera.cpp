#include "platform/camera.h"

#include <algorithm>
#include <cmath>

namespace dm {

namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> c;
  return c;
}
// A camera leaves the list when it is switched off, which its engine's end does to every one; a
// new engine starts with an empty list all the same.
const EngineReset kReset([] { Cameras().clear(); });
}  // namespace

void Camera::OnEnable() {
  Cameras().push_back(this);
}
void Camera::OnDisable() {
  std::erase(Cameras(), this);
}

Camera* Camera::main() {
  // The list is in the order they were switched on; the first made wins, not the last enabled.
  Camera* best = nullptr;
  for (Camera* c : Cameras())
    if (c->gameObject()->CompareTag("MainCamera") &&
        (!best || c->InstanceId() < best->InstanceId()))
      best = c;
  return best;
}

const std::vector<Camera*>& Camera::allCameras() {
  return Cameras();
}

float Camera::aspect() const {
  return Screen::height() > 0 ? static_cast<float>(Screen::width()) / Screen::height() : 1.0f;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 local = transform()->rotation().Inverse() * (world - transform()->position());
  float z = local.z;
  float t = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  float zz = std::fabs(z) < 1e-6f ? 1e-6f : z;
  float x = local.x / (zz * t * aspect());
  float y = local.y / (zz * t);
  return {0.5f + x * 0.5f, 0.5f + y * 0.5f, z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * Screen::width(), v.y * Screen::height(), v.z};
}

std::pair<Vec3, Vec3> Camera::ScreenPointToRay(Vec2 screen) const {
  float t = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  float vx = (screen.x / std::max(1, Screen::width())) * 2 - 1;
  float vy = (screen.y / std::max(1, Screen::height())) * 2 - 1;
  Vec3 dir{vx * t * aspect(), vy * t, 1};
  return {transform()->position(), (transform()->rotation() * dir).Normalized()};
}

}  // namespace dm
