/*
 * Does the longer calculations for vectors, rotations, colours, boxes and angles. The functions
 * work on values and share no state; only Encapsulate changes its own object. Directions become a
 * rotation in LookRotation, which builds three axes for FromBasis, and EulerAngles turns a
 * rotation back into degrees. The angle helpers rest on Repeat, which lets DeltaAngle and
 * LerpAngle take the short way round.
 */
#include "platform/math.h"

#include <cstdio>

namespace dm {

// Never overshoots: from 0 to 10 in steps of 3 it gives 3, 6, 9, then exactly 10. The tiny-length
// test avoids a division by almost zero.
Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = d.Length();
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

Vec3 Vec3::ClampMagnitude(Vec3 v, float maxLength) {
  float l = v.Length();
  if (l > maxLength && l > 0) return v * (maxLength / l);
  return v;
}

namespace {
// Each branch takes the root for a component that is large enough to divide by; s is four times
// that component. For the identity the trace is 3, so s is 4 and w is 1.
Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Columns r, u, f of a rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
  }
  return q.Normalized();
}
}  // namespace

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() < 1e-12f) return {};
  Vec3 r = Vec3::Cross(up, f);
  if (r.SqrLength() < 1e-12f) {
    // Looking straight along up: any right axis will do; keep it stable.
    r = Vec3::Cross(Vec3::Forward(), f);
    if (r.SqrLength() < 1e-12f) r = Vec3::Right();
  }
  r = r.Normalized();
  // Up is computed afresh, because the one passed in need not be at right angles to forward.
  Vec3 u = Vec3::Cross(f, r);
  return FromBasis(r, u, f);
}

Vec3 Quat::EulerAngles() const {
  Quat q = Normalized();
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m20 = 2 * (q.x * q.z - q.w * q.y);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float ex, ey, ez;
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  // Near straight up or down, yaw and roll turn about the same axis, so roll is set to 0 and yaw
  // carries the whole turn.
  if (std::fabs(sx) > 0.99999f) {
    ex = std::asin(sx);
    ey = std::atan2(-m20, m00);
    ez = 0;
  } else {
    ex = std::asin(sx);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  }
  auto wrap = [](float rad) {
    float d = rad * kRad2Deg;
    d = std::fmod(d, 360.0f);
    // fmod keeps the sign, so -90 becomes 270. A tiny negative can round up to 360 here, which the
    // next line brings back to 0.
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Color Color::Lerp(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

bool Bounds::Contains(Vec3 p) const {
  Vec3 lo = Min(), hi = Max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Grows by corners: centre 0 and extent 1 with a point at 3 span -1 to 3, giving centre 1 and
// extent 2.
void Bounds::Encapsulate(Vec3 p) {
  Vec3 lo = Min(), hi = Max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

namespace mathf {
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}
// floor makes negatives wrap upwards: -30 with length 360 gives 330.
float Repeat(float t, float length) {
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// From 10 to 350 the raw difference is 340, which becomes -20.
float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}
// With length 3, a t of 4 gives 3 - |4 - 3| = 2, already on the way back.
float PingPong(float t, float length) {
  t = Repeat(t, length * 2);
  return length - std::fabs(t - length);
}
float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1 - t);
}
// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(float v) {
  return static_cast<int>(std::nearbyint(v));
}
}  // namespace mathf

std::string ToString(Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

}  // namespace dm
