// Transform: parent and children, local and world pose.
#include <algorithm>

#include "platform/engine.h"

namespace dm {

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_ || p == this) return;
  if (p && p->IsChildOf(this)) return;  // would make a loop
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = p;
  if (p) p->children_.push_back(this);
  Changed();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = p ? p->lossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    Changed();
  }
  if (Engine::Exists()) Engine::Get().OnActiveChanged(owner_);
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= static_cast<int>(children_.size())) return nullptr;
  return children_[static_cast<size_t>(i)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  std::erase(s, this);
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, const_cast<Transform*>(this));
  if (Engine::Exists()) Engine::Get().NoteTreeChange();
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (!c->owner_->IsDestroying() && c->owner_->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

// The same sums as reading the pose through the parents every time, each level once.
void Transform::Refresh() const {
  if (!parent_) {
    world_ = {localPosition_, localRotation_, localScale_};
  } else {
    const WorldPose& p = parent_->World();
    world_.scale = Vec3::Scale(p.scale, localScale_);
    world_.rotation = (p.rotation * localRotation_).Normalized();
    world_.position = p.position + (p.rotation * Vec3::Scale(p.scale, localPosition_) + Vec3{});
  }
  stale_ = false;
}

void Transform::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Changed();
}

void Transform::SetRotation(Quat q) {
  q = q.Normalized();
  localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q;
  Changed();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = rotation() * Vec3::Scale(lossyScale(), local) + Vec3{};
  return position() + p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 d = rotation().Inverse() * (world - position());
  Vec3 s = lossyScale();
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(Vec3 e, bool worldSpace) {
  Quat r = Quat::Euler(e);
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(Vec3 p, Vec3 up) {
  Vec3 d = p - position();
  if (d.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, up));
}

}  // namespace dm
