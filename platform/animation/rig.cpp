// Two-bone IK: the law of cosines on the chain root-mid-tip, bent in the plane of the hint (or
// of the chain as it stands), blended with the pose the bones had.
#include <algorithm>
#include <cmath>

#include "platform/animation.h"

namespace dm {

namespace {
// The turn that takes direction a onto direction b.
Quat Onto(Vec3 a, Vec3 b) {
  if (a.SqrLength() < 1e-12f || b.SqrLength() < 1e-12f) return Quat::Identity();
  return Quat::FromToRotation(a, b);
}
}  // namespace

void TwoBoneIKConstraint::Solve(float blend) {
  blend = std::clamp(blend, 0.0f, 1.0f);
  GameObject* rootGo = data.root.get();
  GameObject* midGo = data.mid.get();
  GameObject* tipGo = data.tip.get();
  GameObject* targetGo = data.target.get();
  if (!(blend > 0) || !rootGo || !midGo || !tipGo || !targetGo) return;
  Transform& root = rootGo->transform();
  Transform& mid = midGo->transform();
  Transform& tip = tipGo->transform();
  Vec3 a = root.position(), b = mid.position(), c = tip.position();
  Vec3 goal = Vec3::Lerp(c, targetGo->transform().position(),
                         blend * std::clamp(data.targetPositionWeight, 0.0f, 1.0f));
  float lab = (b - a).Length(), lcb = (c - b).Length();
  if (lab < 1e-6f || lcb < 1e-6f) return;
  float lat = std::clamp((goal - a).Length(), 1e-5f, (lab + lcb) * 0.9999f);

  // Bend plane: from the hint when there is one, else the chain's own bend.
  Vec3 bendDir =
      b - a - (c - a) * (Vec3::Dot(b - a, c - a) / std::max((c - a).SqrLength(), 1e-12f));
  if (GameObject* h = data.hint.get()) bendDir = h->transform().position() - a;
  Vec3 toGoal = (goal - a).Normalized();
  Vec3 axis = Vec3::Cross(toGoal, bendDir);
  if (axis.SqrLength() < 1e-12f) axis = Vec3::Cross(toGoal, Vec3::Up());
  if (axis.SqrLength() < 1e-12f) axis = Vec3::Cross(toGoal, Vec3::Right());
  axis = axis.Normalized();

  // The angle at the root between the goal and the mid, by the law of cosines.
  float cosA = std::clamp((lab * lab + lat * lat - lcb * lcb) / (2 * lab * lat), -1.0f, 1.0f);
  float angA = std::acos(cosA) * kRad2Deg;
  Vec3 midWanted = a + (Quat::AngleAxis(-angA, axis) * toGoal) * lab;

  // Turn the root so the mid lands there, then the mid so the tip lands on the goal.
  root.SetRotation(Onto(b - a, midWanted - a) * root.rotation());
  Vec3 midNow = mid.position(), tipNow = tip.position();
  mid.SetRotation(Onto(tipNow - midNow, goal - midNow) * mid.rotation());
  float rotBlend = blend * std::clamp(data.targetRotationWeight, 0.0f, 1.0f);
  if (rotBlend > 0)
    tip.SetRotation(Quat::Slerp(tip.rotation(), targetGo->transform().rotation(), rotBlend));
}

void RigBuilder::OnLateUpdate() {
  const uint64_t now = Engine::Get().treeChanges();
  if (!foundAny_ || foundAt_ != now || found_.size() != layers.size()) {
    found_.assign(layers.size(), Found{});
    animator_ = GetComponent<Animator>();
    foundAt_ = now;
    foundAny_ = true;
  }
  if (Animator* anim = animator_.get(); anim && !anim->enabled()) return;
  for (size_t i = 0; i < layers.size(); ++i) {
    const RigLayer& layer = layers[i];
    Rig* rig = layer.rig.get();
    if (!layer.active || !rig || !(rig->weight > 0)) continue;
    Found& f = found_[i];
    if (f.rig != rig) {
      f.rig = rig;
      f.constraints.clear();
      for (TwoBoneIKConstraint* c : rig->GetComponentsInChildren<TwoBoneIKConstraint>())
        f.constraints.emplace_back(c);
    }
    for (const Ref<TwoBoneIKConstraint>& r : f.constraints)
      if (TwoBoneIKConstraint* c = r.get(); c && c->enabled())
        c->Solve(std::clamp(c->weight, 0.0f, 1.0f) * std::min(rig->weight, 1.0f));
  }
}

}  // namespace dm
