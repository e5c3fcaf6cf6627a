#include "content/test_oval.h"

#include <cmath>
#include <cstdio>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"

namespace content {

using namespace dm;

float Oval::Length() {
  return 2 * kStraight + 2 * kPi * kRadius;
}

Vec3 Oval::CentreLine(float s) {
  const float R = kRadius, L = kStraight, arc = kPi * R;
  s = std::fmod(s, Length());
  if (s < 0) s += Length();
  // The start line is half way up the +x straight.
  s += L / 2;
  if (s >= Length()) s -= Length();
  if (s < L) return {R, 0, -L / 2 + s};
  s -= L;
  if (s < arc) {
    float th = s / R;
    return {R * std::cos(th), 0, L / 2 + R * std::sin(th)};
  }
  s -= arc;
  if (s < L) return {-R, 0, L / 2 - s};
  s -= L;
  float th = kPi + s / R;
  return {R * std::cos(th), 0, -L / 2 + R * std::sin(th)};
}

float Oval::Offset(Vec3 p) {
  const float L = kStraight;
  float r;
  if (p.z > L / 2)
    r = std::sqrt(p.x * p.x + (p.z - L / 2) * (p.z - L / 2));
  else if (p.z < -L / 2)
    r = std::sqrt(p.x * p.x + (p.z + L / 2) * (p.z + L / 2));
  else
    r = std::fabs(p.x);
  return r - kRadius;
}

namespace {

GameObject* StaticBox(const std::string& name, Transform* parent, Vec3 pos, Vec3 size,
                      Quat rot = Quat::Identity(), float friction = 0.6f) {
  GameObject* g = CreateObject(name, parent);
  g->transform().SetPositionAndRotation(pos, rot);
  auto* b = g->AddComponent<BoxCollider>();
  b->SetSize(size);
  b->SetFriction(friction);
  return g;
}

}  // namespace

GameObject* BuildTestOval() {
  const float R = Oval::kRadius, L = Oval::kStraight, W = Oval::kWidth;
  GameObject* oval = CreateObject("Oval");
  Transform* root = &oval->transform();
  float span = 2 * (R + W) + 40;
  StaticBox("Ground", root, {0, -0.5f, 0}, {span, 1, span + L})->AddComponent<Material>()->color =
      Color{0.34f, 0.52f, 0.27f, 1};

  // Walls: along the straights, then short pieces around each bend.
  GameObject* walls = CreateObject("Walls", root);
  const float h = 1.2f, t = 1.0f, friction = 0.15f;
  for (float side : {-1.0f, 1.0f}) {
    StaticBox("Inner", &walls->transform(), {side * (R - W / 2 - t / 2), h / 2, 0}, {t, h, L + 1},
              Quat::Identity(), friction);
    StaticBox("Outer", &walls->transform(), {side * (R + W / 2 + t / 2), h / 2, 0}, {t, h, L + 1},
              Quat::Identity(), friction);
  }
  const int pieces = 24;
  for (int bend = 0; bend < 2; ++bend) {
    float cz = bend == 0 ? L / 2 : -L / 2;
    for (int i = 0; i < pieces; ++i) {
      float th = (bend == 0 ? 0 : kPi) + (i + 0.5f) * kPi / pieces;
      for (float r : {R - W / 2 - t / 2, R + W / 2 + t / 2}) {
        float chord = 2 * r * std::sin(kPi / pieces / 2) + 0.3f;
        Vec3 pos{r * std::cos(th), h / 2, cz + r * std::sin(th)};
        StaticBox(r < R ? "InnerBend" : "OuterBend", &walls->transform(), pos, {t, h, chord},
                  Quat::Euler(0, -th * kRad2Deg, 0), friction);
      }
    }
  }

  // A ramp up the back straight (driven towards -z), 0.9 m high at its far end.
  const float rampLen = 10, rampT = 0.5f, rampAngle = 5;
  float a = rampAngle * kDeg2Rad;
  StaticBox("Ramp", root, {-R, rampLen / 2 * std::sin(a) - rampT / 2 * std::cos(a), 0},
            {W, rampT, rampLen}, Quat::Euler(rampAngle, 0, 0));
  // A bump across the front straight.
  StaticBox("Bump", root, {R, 0.04f, 30}, {W, 0.2f, 1.2f}, Quat::Identity());

  // Waypoints every ten metres or so along the centre line.
  GameObject* wps = CreateObject("Waypoints", root);
  int count = static_cast<int>(std::round(Oval::Length() / 10));
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "WP%02d", i);
    GameObject* wp = CreateObject(name, &wps->transform());
    wp->transform().SetPosition(Oval::CentreLine(Oval::Length() * i / count) + Vec3(0, 0.5f, 0));
  }
  wps->AddComponent<WaypointsContainer>();

  // Eight start slots in two columns behind the start line, facing +z.
  GameObject* slots = CreateObject("StartSlots", root);
  for (int i = 0; i < 8; ++i) {
    GameObject* s = CreateObject("Slot" + std::to_string(i), &slots->transform());
    s->transform().SetPosition({R + (i % 2 ? 3.0f : -3.0f), 0.1f, -8.0f * (i / 2) - 4});
  }
  return oval;
}

}  // namespace content
