#include "content/road.h"

#include <algorithm>
#include <cmath>

using namespace dm;

namespace content {

namespace {

struct LineBuilder {
  float step;
  std::vector<Vec3> pts{Vec3::Zero()};
  float heading = 0;  // degrees, 0 is +z, positive turns toward +x

  Vec3 Dir() const {
    float h = heading * kDeg2Rad;
    return {std::sin(h), 0, std::cos(h)};
  }
  void Straight(float len) {
    int n = std::max(1, static_cast<int>(std::round(len / step)));
    Vec3 from = pts.back(), d = Dir();
    for (int i = 1; i <= n; ++i) pts.push_back(from + d * (len * i / n));
  }
  void Bend(float radius, float degrees) {
    float arc = std::fabs(degrees) * kDeg2Rad * radius;
    int n = std::max(2, static_cast<int>(std::round(arc / step)));
    float side = degrees > 0 ? 1.0f : -1.0f;
    Vec3 from = pts.back();
    float h0 = heading * kDeg2Rad;
    Vec3 right{std::cos(h0), 0, -std::sin(h0)};
    Vec3 centre = from + right * (radius * side);
    for (int i = 1; i <= n; ++i) {
      float h = h0 + side * (std::fabs(degrees) * kDeg2Rad) * i / n;
      Vec3 r{std::cos(h), 0, -std::sin(h)};
      pts.push_back(centre - r * (radius * side));
    }
    heading += degrees;
  }
};

}  // namespace

Road Road::FromPieces(const std::vector<RoadPiece>& pieces, float spacing, bool closed, float width,
                      float* closingGap) {
  LineBuilder b{spacing};
  for (const RoadPiece& p : pieces) {
    if (p.IsBend())
      b.Bend(p.radius, p.turn);
    else
      b.Straight(p.straight);
  }
  if (closingGap) *closingGap = Vec3::Distance(b.pts.back(), b.pts.front());
  if (closed && b.pts.size() > 1) b.pts.pop_back();
  Road r;
  r.line = std::move(b.pts);
  r.closed = closed;
  r.width = width;
  return r;
}

float Road::Length() const {
  float len = 0;
  for (size_t i = 1; i < line.size(); ++i) len += Vec3::Distance(line[i - 1], line[i]);
  if (closed && line.size() > 1) len += Vec3::Distance(line.back(), line.front());
  return len;
}

Vec3 Road::PointAt(float s) const {
  if (line.empty()) return Vec3::Zero();
  float L = Length();
  if (closed) {
    s = std::fmod(s, L);
    if (s < 0) s += L;
  } else {
    s = std::clamp(s, 0.0f, L);
  }
  size_t n = line.size(), segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    Vec3 a = line[i], b = line[(i + 1) % n];
    float d = Vec3::Distance(a, b);
    if (s <= d || i + 1 == segs) return Vec3::Lerp(a, b, d > 0 ? std::min(s / d, 1.0f) : 0);
    s -= d;
  }
  return line.back();
}

Vec3 Road::TangentAt(float s) const {
  Vec3 a = PointAt(s - 1), b = PointAt(s + 1);
  if (!closed && s + 1 > Length()) a = PointAt(Length() - 2), b = PointAt(Length());
  Vec3 d = b - a;
  return d.SqrLength() > 0 ? d.Normalized() : Vec3::Forward();
}

Quat Road::RotationAt(float s) const {
  return Quat::LookRotation(TangentAt(s));
}

}  // namespace content
