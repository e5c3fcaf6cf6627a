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

// The same sums as reading the pose through the parents every time, each level once. A part is
// worked out only from parts of the parent that are up to date, so what stays stale here stays
// stale below (see Changed).
void Transform::RefreshPosition() const {
  if (!parent_) {
    world_.position = localPosition_;
  } else {
    const Vec3 ps = parent_->lossyScale();
    const Quat pr = parent_->rotation();
    const Vec3 pp = parent_->position();
    world_.position = pp + (pr * Vec3::Scale(ps, localPosition_) + Vec3{});
  }
  stale_ &= static_cast<uint8_t>(~kStalePosition);
}

void Transform::RefreshRotation() const {
  world_.rotation = parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
  stale_ &= static_cast<uint8_t>(~kStaleRotation);
}

void Transform::RefreshScale() const {
  world_.scale = parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
  stale_ &= static_cast<uint8_t>(~kStaleScale);
}

void Transform::SetPosition(Vec3 p) {
  const Vec3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
  if (SameBits(local, localPosition_)) return;
  localPosition_ = local;
  Changed(kStalePosition);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  // Neither local pose depends on the other, only on the parent's.
  const Vec3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
  q = q.Normalized();
  const Quat turn = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q;
  uint8_t what = 0;
  if (!SameBits(local, localPosition_)) {
    localPosition_ = local;
    what |= kStalePosition;
  }
  if (!SameBits(turn, localRotation_)) {
    localRotation_ = turn;
    what |= kStaleRotation;
  }
  Changed(what);
}

void Transform::MarkStale(uint8_t what) {
  stale_ |= what;
  // The same parts go stale at every level below (what goes stale below a child is what went
  // stale in it), so one list of the transforms still to mark will do; a very deep tree goes on
  // by calling again.
  static_assert([] {
    for (unsigned w = 0; w <= kStaleAll; ++w) {
      const uint8_t b = StaleBelow(static_cast<uint8_t>(w));
      if (StaleBelow(b) != b) return false;
    }
    return true;
  }());
  const uint8_t below = StaleBelow(what);
  constexpr int kDepth = 64;
  Transform* todo[kDepth];
  int n = 0;
  const Transform* t = this;
  for (;;) {
    for (Transform* c : t->children_)
      if ((c->stale_ & below) != below) {
        if (n < kDepth)
          todo[n++] = c;
        else
          c->MarkStale(below);
      }
    if (n == 0) break;
    Transform* next = todo[--n];
    next->stale_ |= below;
    t = next;
  }
}

void Transform::SetRotation(Quat q) {
  q = q.Normalized();
  PutLocalRotation(parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q);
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
