// Delayed calls by name, in game time.
#include <algorithm>
#include <functional>
#include <string>

#include "platform/engine/engine_internal.h"

namespace dm {

// Keeps the list of delayed calls and, in RunInvokes, runs the due ones by due time, then by
// sequence number. Cancelling only marks an entry, because a running callback may cancel calls
// while the list is being worked through; the end of the pass erases the marked ones. Each entry
// holds its owner's life token, which tells whether the owner may still be read.
void Engine::AddInvoke(Component* owner, const std::string& name, float delay,
                       std::function<void()> fn, float repeat) {
  if (!owner || owner->destroying_) return;
  impl_->invokes.push_back({owner, owner->LifeToken(), name, time_, std::max(0.0f, delay), repeat,
                            std::move(fn), ++impl_->invokeSeq});
}

void Engine::CancelInvokes(const Component* owner, const std::string* name) {
  for (auto& inv : impl_->invokes)
    if (inv.owner == owner && (!name || inv.name == *name)) inv.cancelled = true;
}

bool Engine::HasInvoke(const Component* owner, const std::string* name) const {
  for (auto& inv : impl_->invokes)
    if (!inv.cancelled && inv.owner == owner && inv.life->alive && (!name || inv.name == *name))
      return true;
  return false;
}

void Engine::RunInvokes() {
  uint64_t limit = impl_->invokeSeq;  // calls added while running wait for the next frame
  for (;;) {
    // The earliest due call among the ones that existed when the pass began.
    int best = -1;
    for (size_t i = 0; i < impl_->invokes.size(); ++i) {
      auto& inv = impl_->invokes[i];
      if (inv.cancelled || inv.seq > limit || !SpanElapsed(time_ - inv.start, inv.span())) continue;
      const auto* b = best < 0 ? nullptr : &impl_->invokes[static_cast<size_t>(best)];
      if (!b || inv.due() < b->due() || (inv.due() == b->due() && inv.seq < b->seq))
        best = static_cast<int>(i);
    }
    if (best < 0) break;
    auto& inv = impl_->invokes[static_cast<size_t>(best)];
    // The token is tested first, as the owner pointer may dangle. Marking the entry keeps the loop
    // from choosing it again for ever.
    if (!inv.life->alive || inv.owner->destroying_) {
      inv.cancelled = true;
      continue;
    }
    // A copy, because the callback may add calls and so move the entries in memory.
    auto fn = inv.fn;
    if (inv.repeat > 0) {
      ++inv.turns;
      // Now above limit, so a short repeat runs at most once a pass.
      inv.seq = ++impl_->invokeSeq;  // next turn in a later frame
    } else {
      inv.cancelled = true;
    }
    fn();
  }
  std::erase_if(impl_->invokes,
                [](const Impl::InvokeEntry& i) { return i.cancelled || !i.life->alive; });
}

}  // namespace dm
