// The frame loop: one frame in the order platform/engine.h gives.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/engine_internal.h"

namespace dm {

void Engine::Step() {
  FrameBody(clock_->NextFrame(targetFrameRate_));
}

void Engine::StepSeconds(double realDt) {
  FrameBody(realDt);
}

void Engine::RunFor(double seconds) {
  double elapsed = 0;
  while (!SpanElapsed(elapsed, seconds) && !quit_) {
    Step();
    elapsed += timeScale_ > 0 ? delta_ : unscaledDelta_;
  }
}

void Engine::RunStarts() {
  // Only an enabling makes a component due to start: with none since a walk that left nothing
  // waiting, there is nothing to look for.
  if (!startsPending_) return;
  startsPending_ = false;
  size_t n = order_.size();
  for (size_t i = 0; i < n; ++i) {
    GameObject* g = order_[i];
    if (g->destroying_ || !g->activeInHierarchy_) continue;
    for (size_t j = 0; j < g->components_.size(); ++j) {
      Component* c = g->components_[j].get();
      if (c->started_ || c->destroying_ || !c->enabledCalled_) continue;
      if (c->enableFrame_ >= frame_) {
        startsPending_ = true;  // enabled in this frame: starts in the next
        continue;
      }
      c->started_ = true;
      c->OnStart();
      if (g->destroying_ || !g->activeInHierarchy_) break;
    }
  }
}

void Engine::RebuildWalks() {
  walksStale_ = false;
  for (auto& w : walks_) w.clear();
  for (GameObject* g : order_)
    for (auto& c : g->components_)
      for (int k = 0; k < 3; ++k)
        if (c->handlers_ & (1 << k)) walks_[k].push_back(c.get());
}

// Calls f on every live, started component overriding the phase's callback, in the creation
// order of their objects and the order of the components on each. A component made during the
// walk waits for the next one, as it would in a walk over every object: it has not started.
// Nothing a walk calls frees a component (destruction waits for the end of the frame), and one
// that is destroyed, disabled or whose object goes inactive during the walk is passed over from
// then on.
template <class F>
void Engine::Walk(int phase, F f) {
  if (walksStale_) RebuildWalks();
  const std::vector<Component*>& list = walks_[phase];
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    const GameObject* g = c->owner_;
    if (g->destroying_ || !g->activeInHierarchy_ || c->destroying_ || !c->enabled_ ||
        !c->started_)
      continue;
    ++callbacks_;
    f(c);
  }
}

void Engine::FrameBody(double realDt) {
  ++frame_;
  if (!std::isfinite(realDt) || realDt < 0) realDt = 0;
  unscaledDelta_ = std::min(realDt, maxDeltaTime);
  delta_ = unscaledDelta_ * timeScale_;
  unscaledTime_ += unscaledDelta_;
  time_ += delta_;
  accumulator_ += delta_;

  // 1. physics
  RunStarts();
  int steps = 0;
  const double fixed = fixedDelta_;
  while (accumulator_ >= fixed - 1e-9 && steps < maxFixedStepsPerFrame) {
    accumulator_ -= fixed;
    ++steps;
    ++fixedSteps_;
    fixedTime_ += fixed;
    inFixed_ = true;
    Walk(0, [](Component* c) { c->OnFixedStep(); });
    ResumeRoutines(detail::WaitKind::FixedStep);
    if (physics_) physics_->StepWorld(fixedDelta_);
    inFixed_ = false;
  }
  if (steps == maxFixedStepsPerFrame && accumulator_ > fixed) accumulator_ = fixed * 0.999;

  // 2. per frame
  Walk(1, [](Component* c) { c->OnUpdate(); });

  // 3. routines, delayed calls, hooks
  ResumeRoutines(detail::WaitKind::Frame);
  RunInvokes();
  for (auto& d : impl_->delayedDestroys)
    if (d.go && SpanElapsed(time_ - d.start, d.delay)) {
      Destroy(d.go.get());
      d.go.reset();
    }
  std::erase_if(impl_->delayedDestroys, [](const Impl::DelayedDestroy& d) { return !d.go; });
  auto hooks = hooks_;
  for (FrameHook* h : hooks)
    if (std::find(hooks_.begin(), hooks_.end(), h) != hooks_.end())
      h->OnFrame(delta_, unscaledDelta_);

  // 4. after all per-frame calls
  Walk(2, [](Component* c) { c->OnLateUpdate(); });

  // 5. render, end of frame
  if (renderer_) renderer_->Render();
  ++impl_->eofPass;
  ResumeRoutines(detail::WaitKind::EndOfFrame);

  // 6. destruction, then scene changes
  ProcessDestroys();
  if (!impl_->loads.empty()) {
    auto op = impl_->loads.front();
    if (op->progress < 0.9f) op->progress = std::min(0.9f, op->progress + 0.3f);
    if (op->progress >= 0.9f && op->allowSceneActivation && !impl_->pendingScene) {
      impl_->pendingScene = op->sceneName;
      impl_->loads.erase(impl_->loads.begin());
      DoSceneChange();
      op->progress = 1.0f;
      op->isDone = true;
      op->completed.Invoke();
    }
  }
  DoSceneChange();
  Input::EndFrame();
}

}  // namespace dm
