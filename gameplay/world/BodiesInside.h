// The bodies inside a trigger volume. A car touches a volume with each of its colliders, and the
// trigger hears every one of them: a body enters with its first collider and leaves with its
// last, so what a volume does to a car happens once each way.
#pragma once

#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

class BodiesInside {
 public:
  // The collider's body when this collider brings it in, else null.
  dm::Rigidbody* Enter(dm::Collider* c) {
    dm::Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
    if (!rb) return nullptr;
    // A body that went away inside (a respawned car) left no exit behind.
    std::erase_if(inside_, [](const auto& e) { return !e.first; });
    for (auto& e : inside_)
      if (e.first.get() == rb) {
        ++e.second;
        return nullptr;
      }
    inside_.push_back({rb, 1});
    return rb;
  }
  // The collider's body when this collider was its last inside, else null.
  dm::Rigidbody* Exit(dm::Collider* c) {
    dm::Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
    if (!rb) return nullptr;
    for (size_t i = 0; i < inside_.size(); ++i)
      if (inside_[i].first.get() == rb) {
        if (--inside_[i].second > 0) return nullptr;
        inside_.erase(inside_.begin() + static_cast<std::ptrdiff_t>(i));
        return rb;
      }
    return nullptr;
  }
  bool Contains(const dm::Rigidbody* rb) const {
    for (const auto& e : inside_)
      if (e.first.get() == rb) return true;
    return false;
  }

 private:
  std::vector<std::pair<dm::Ref<dm::Rigidbody>, int>> inside_;
};
