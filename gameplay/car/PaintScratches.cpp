#include "gameplay/car/PaintScratches.h"

using namespace dm;

void PaintScratches::Init() {}
void PaintScratches::ScratchCollisionDetect(const Collision&, float) {}
void PaintScratches::RepairScratches() {}
void PaintScratches::PrepareMeshesAndMaterial() {}
void PaintScratches::DrawScratch(float, const RaycastHit&) {}
Vec3 PaintScratches::ContactPointsMagnitude(const std::vector<ContactPoint>& points) {
  Vec3 sum;
  for (const ContactPoint& p : points) sum += p.point;
  return points.empty() ? sum : sum / static_cast<float>(points.size());
}
Vec3 PaintScratches::NearestVertex(const Transform& t, const std::vector<Vec3>&, Vec3) {
  return t.position();
}
