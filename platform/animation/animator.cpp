// The animator's parameters and its IK pass.
#include <algorithm>

#include "platform/animation.h"

namespace dm {

// Finds or creates the parameter and stamps it with the kind of the latest set. Each kind has its
// own value field, so setting a name as another kind leaves the earlier kind's number in place.
Animator::Param& Animator::At(std::string_view name, Param::Kind kind) {
  auto it = params_.find(name);
  if (it == params_.end()) it = params_.emplace(std::string(name), Param{}).first;
  it->second.kind = kind;
  return it->second;
}

const Animator::Param* Animator::Find(std::string_view name) const {
  auto it = params_.find(name);
  return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetBool(std::string_view name, bool value) {
  At(name, Param::Kind::Bool).b = value;
}
bool Animator::GetBool(std::string_view name) const {
  const Param* p = Find(name);
  // The kind is not checked here, so a trigger still pending under this name also reads as true;
  // GetTrigger is the stricter one.
  return p && p->b;
}
void Animator::SetFloat(std::string_view name, float value) {
  At(name, Param::Kind::Float).f = value;
}
float Animator::GetFloat(std::string_view name) const {
  const Param* p = Find(name);
  return p ? p->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
  At(name, Param::Kind::Int).i = value;
}
int Animator::GetInteger(std::string_view name) const {
  const Param* p = Find(name);
  return p ? p->i : 0;
}
void Animator::SetTrigger(std::string_view name) {
  Param& p = At(name, Param::Kind::Trigger);
  p.b = true;
  // Neither ResetTrigger nor the late update lowers this count: two sets and one reset leave it at
  // 2.
  ++p.fired;
}
void Animator::ResetTrigger(std::string_view name) {
  // Goes round At on purpose of the lookup alone: resetting an unknown name creates no parameter,
  // and HasParameter stays false for it.
  if (auto it = params_.find(name); it != params_.end()) it->second.b = false;
}
bool Animator::GetTrigger(std::string_view name) const {
  const Param* p = Find(name);
  return p && p->kind == Param::Kind::Trigger && p->b;
}
int Animator::TriggerCount(std::string_view name) const {
  const Param* p = Find(name);
  return p ? p->fired : 0;
}
bool Animator::HasParameter(std::string_view name) const {
  return Find(name) != nullptr;
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  // The enum's values 0 to 3 index the four goals directly, so a new goal needs a larger array.
  // Weights are held to 0..1: 1.5 is stored as 1.
  goals_[static_cast<int>(goal)].positionWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  goals_[static_cast<int>(goal)].rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIKPosition(AvatarIKGoal goal, Vec3 position) {
  goals_[static_cast<int>(goal)].position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quat rotation) {
  goals_[static_cast<int>(goal)].rotation = rotation;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
  return goals_[static_cast<int>(goal)].positionWeight;
}
float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
  return goals_[static_cast<int>(goal)].rotationWeight;
}
Vec3 Animator::GetIKPosition(AvatarIKGoal goal) const {
  return goals_[static_cast<int>(goal)].position;
}
Quat Animator::GetIKRotation(AvatarIKGoal goal) const {
  return goals_[static_cast<int>(goal)].rotation;
}

// Order matters: triggers and weights are cleared before the receivers run, so a weight set in
// OnAnimatorIK survives until the next pass, and so does a trigger fired there. Goal positions and
// rotations are not cleared; with a weight of 0 they are just the last ones set.
void Animator::OnLateUpdate() {
  // The frame's triggers have been seen by everything that ran before: consume them.
  for (auto& [name, p] : params_)
    if (p.kind == Param::Kind::Trigger) p.b = false;
  // Goals hold only for the pass that set them.
  for (Goal& g : goals_) g.positionWeight = g.rotationWeight = 0;
  ++ikPasses_;
  const uint64_t now = Engine::Get().treeChanges();
  // The flag covers the first pass, when receiversAt_ holds no real count yet. After that the
  // casts are repeated only when the tree count has moved.
  if (!receiversFound_ || receiversAt_ != now) {
    receivers_.clear();
    for (const auto& c : gameObject()->components())
      if (auto* r = dynamic_cast<AnimatorIKReceiver*>(c.get())) receivers_.push_back({c.get(), r});
    receiversAt_ = now;
    receiversFound_ = true;
  }
  // The raw receiver pointer is used only after its Ref still yields the component. Enabled is
  // tested at each pass rather than when the list is built, so switching a receiver off needs no
  // rebuild.
  for (const Receiver& r : receivers_)
    if (Component* c = r.component.get(); c && !c->IsDestroying() && c->enabled())
      r.receiver->OnAnimatorIK(0);
}

}  // namespace dm
