// Routines: the coroutine type, the waits, and how the engine parks and resumes them.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/engine_internal.h"

namespace dm {

// The frame held so far is destroyed before the other one is taken over, and the source is left
// empty, so each frame has one owner to destroy it.
Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void Routine::promise_type::unhandled_exception() {
  // Routines are game logic: an escaped exception is a bug we want to see at once.
  std::fprintf(stderr, "error: unhandled exception in a routine\n");
  std::abort();
}

// Runs when a coroutine ends and returns the handle to go on with. A nested routine hands control
// straight to its parent; a root only marks its entry done, and a later pass destroys the frame.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    // The entry must point at the parent again before it runs, since the child is finished and
    // must not be resumed.
    if (p.entry) p.entry->leaf = p.parent;
    return p.parent;
  }
  if (p.entry) p.entry->done = true;
  // Nothing is left to run, so control goes back to whoever called resume.
  return std::noop_coroutine();
}

// Awaiting a routine makes it the child: it takes over the parent's entry and becomes the leaf, so
// the next resume goes to the innermost routine. Returning its handle starts it at once, in the
// same frame.
std::coroutine_handle<> Routine::await_suspend(Handle parent) {
  h_.promise().entry = parent.promise().entry;
  h_.promise().parent = parent;
  if (h_.promise().entry) h_.promise().entry->leaf = h_;
  return h_;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
  RoutineEntry* e = h.promise().entry;
  if (!e) return;
  e->leaf = h;
  Engine::Get().ParkWait(e, std::move(wait));
}

namespace {
detail::WaitAwaiter MakeWait(detail::WaitKind k, std::function<bool()> pred = nullptr) {
  detail::WaitAwaiter a;
  a.wait.kind = k;
  a.wait.predicate = std::move(pred);
  return a;
}
detail::WaitAwaiter MakeTimedWait(detail::WaitKind k, double now, double span) {
  detail::WaitAwaiter a = MakeWait(k);
  // The clock is read when the wait is made, and the elapsed time is measured from there.
  a.wait.span = span;
  a.wait.start = now;
  return a;
}
}  // namespace

detail::WaitAwaiter WaitForSeconds(double s) {
  return MakeTimedWait(detail::WaitKind::GameSeconds, Engine::Get().time(), s);
}
detail::WaitAwaiter WaitForRealSeconds(double s) {
  return MakeTimedWait(detail::WaitKind::RealSeconds, Engine::Get().unscaledTime(), s);
}
detail::WaitAwaiter NextFrame() {
  return MakeWait(detail::WaitKind::Frame);
}
detail::WaitAwaiter NextFixedStep() {
  return MakeWait(detail::WaitKind::FixedStep);
}
detail::WaitAwaiter EndOfFrame() {
  return MakeWait(detail::WaitKind::EndOfFrame);
}
detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
  return MakeWait(detail::WaitKind::Until, std::move(pred));
}
detail::WaitAwaiter WaitWhile(std::function<bool()> pred) {
  // Waiting while something holds is the same as waiting until it doesn't, so no separate kind is
  // needed.
  return MakeWait(detail::WaitKind::Until, [p = std::move(pred)] { return !p(); });
}

// Runs the routine up to its first wait before returning. An inactive or dying owner gets an empty
// handle and an error in the log.
RoutineHandle Engine::Start(Component* owner, Routine r) {
  if (!r.Valid()) return {};
  if (!owner || owner->destroying_ || !owner->owner_ || !owner->owner_->activeInHierarchy()) {
    Log::Error("a routine can't start on an inactive or destroyed object");
    return {};
  }
  auto e = std::make_unique<detail::RoutineEntry>();
  e->id = ++impl_->nextRoutine;
  e->owner = owner;
  e->ownerLife = owner->LifeToken();
  e->root = r.Release();
  e->root.promise().entry = e.get();
  e->leaf = e->root;
  // The raw pointer stays good if the routine starts others and the list grows, because the list
  // holds pointers to entries.
  detail::RoutineEntry* raw = e.get();
  impl_->routines.push_back(std::move(e));
  // A routine may start another from its own body, so the outer one is put back as current
  // afterwards.
  auto* prev = impl_->current;
  impl_->current = raw;
  raw->running = true;
  raw->leaf.resume();
  raw->running = false;
  impl_->current = prev;
  RoutineHandle h{raw->id};
  if (raw->done || raw->stopped) {
    // Finished at once: drop it now unless a resume pass is walking the list.
    raw->stopped = true;
  }
  return h;
}

// Only sets a flag, so a routine can stop itself while it runs; its frame is destroyed later.
void Engine::Stop(RoutineHandle h) {
  if (!h) return;
  for (auto& e : impl_->routines)
    if (e->id == h.id) e->stopped = true;
}

void Engine::StopAll(const Component* owner) {
  for (auto& e : impl_->routines)
    if (e->owner == owner) e->stopped = true;
}

size_t Engine::RunningRoutines() const {
  size_t n = 0;
  for (auto& e : impl_->routines)
    if (!e->done && !e->stopped) ++n;
  return n;
}

detail::RoutineEntry* Engine::CurrentEntry() const {
  return impl_->current;
}

// Stamps the wait with the counter its kind is measured by. A resume needs that counter to have
// moved on, so a wait parked during a pass can't be met by the same pass.
void Engine::ParkWait(detail::RoutineEntry* e, detail::Wait w) {
  switch (w.kind) {
    case detail::WaitKind::FixedStep:
      w.tick = fixedSteps_;
      break;
    case detail::WaitKind::EndOfFrame:
      w.tick = impl_->eofPass;
      break;
    default:
      w.tick = frame_;
  }
  e->wait = std::move(w);
}

void Engine::ResumeRoutines(detail::WaitKind kind) {
  using detail::WaitKind;
  auto& list = impl_->routines;
  // Fixed before the loop: routines started during this pass have already run to their first wait
  // and are left for a later one.
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    detail::RoutineEntry* e = list[i].get();
    if (e->done || e->stopped || e->running) continue;
    // The life token is tested first, because the owner pointer may only be followed while the
    // owner is alive.
    if (!e->ownerLife->alive || e->owner->destroying_) {
      e->stopped = true;
      continue;
    }
    auto& w = e->wait;
    bool ready = false;
    if (kind == WaitKind::FixedStep) {
      ready = w.kind == WaitKind::FixedStep && w.tick < fixedSteps_;
    } else if (kind == WaitKind::EndOfFrame) {
      ready = w.kind == WaitKind::EndOfFrame && w.tick < impl_->eofPass;
    } else {
      // Parked in this same frame, so it waits for a later one whatever its condition says.
      if (w.tick >= frame_) continue;
      switch (w.kind) {
        case WaitKind::Frame:
          ready = true;
          break;
        case WaitKind::GameSeconds:
          ready = SpanElapsed(time_ - w.start, w.span);
          break;
        case WaitKind::RealSeconds:
          ready = SpanElapsed(unscaledTime_ - w.start, w.span);
          break;
        case WaitKind::Until:
          ready = !w.predicate || w.predicate();
          break;
        default:
          break;
      }
    }
    // The predicate is game code and may have stopped this very routine, so the flag is read
    // again.
    if (!ready || e->stopped) continue;
    // Cleared before the resume: the routine parks its next wait in the same field, and clearing
    // afterwards would lose it.
    e->wait = {};
    auto* prev = impl_->current;
    impl_->current = e;
    e->running = true;
    e->leaf.resume();
    e->running = false;
    impl_->current = prev;
  }
  // Drop what ended; entries may be added by the resumed routines, so index afresh.
  for (auto& e : list)
    if ((e->done || e->stopped) && !e->running && e->root) {
      // The handle is emptied before the frame goes, so an entry without a root is one whose frame
      // is already destroyed.
      auto h = std::exchange(e->root, {});
      h.destroy();
    }
  std::erase_if(
      list, [](const std::unique_ptr<detail::RoutineEntry>& e) { return !e->root && !e->running; });
}

// Routine frames of dead or dying components go at once: they may hold pointers into them.
void Engine::EndRoutineFrames() {
  // Takes only routines whose owner is gone. Those stopped while their owner lives stay until the
  // next ResumeRoutines, and a running one is skipped because its frame is in use.
  for (auto& e : impl_->routines)
    if ((!e->ownerLife->alive || e->owner->destroying_) && !e->running && e->root) {
      auto h = std::exchange(e->root, {});
      h.destroy();
    }
  std::erase_if(impl_->routines, [](const std::unique_ptr<detail::RoutineEntry>& e) {
    return !e->root && !e->running;
  });
}

}  // namespace dm
