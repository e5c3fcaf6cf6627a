// The indicator kit: a HUD mark that follows a world point and waits at the screen's edge.
#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace dm::ui {

bool Indicator::visible() const {
  return isActiveAndEnabled() && placed_ && (onScreen_ ? showOnScreen : showOffScreen);
}

void Indicator::Refresh() {
  Camera* cam = camera ? camera.get() : Camera::main();
  const Transform* t = target ? &target->transform() : transform();
  placed_ = cam != nullptr;
  onScreen_ = false;
  direction_ = 0;
  if (!cam) return;
  Vec3 world = t->position() + worldOffset;
  Vec3 sp = cam->WorldToScreenPoint(world);
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (!std::isfinite(sp.x) || !std::isfinite(sp.y) || !std::isfinite(sp.z)) {
    placed_ = false;
    return;
  }
  onScreen_ = sp.z > 0 && sp.x >= 0 && sp.y >= 0 && sp.x <= w && sp.y <= h;
  if (onScreen_) {
    screen_ = {sp.x, sp.y};
    return;
  }
  const Vec2 centre{w * 0.5f, h * 0.5f};
  Vec2 d;
  if (sp.z > 0) {
    d = Vec2{sp.x, sp.y} - centre;
  } else {
    // Behind the camera the projection mirrors through the centre: take the side the point
    // lies on in the camera's own space instead, and straight down when it is right behind.
    Vec3 local = cam->transform()->InverseTransformDirection(world - cam->transform()->position());
    d = {local.x, local.y};
  }
  if (d.Length() < 1e-6f) d = {0, -1};
  const float m = std::clamp(edgeMargin, 0.0f, std::min(w, h) * 0.5f);
  const float hx = centre.x - m, hy = centre.y - m;
  float k = std::min(std::fabs(d.x) > 1e-9f ? hx / std::fabs(d.x) : 1e30f,
                     std::fabs(d.y) > 1e-9f ? hy / std::fabs(d.y) : 1e30f);
  screen_ = centre + d * k;
  direction_ = std::atan2(d.x, d.y) * kRad2Deg;
}

}  // namespace dm::ui
