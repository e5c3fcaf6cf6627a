// Widget tweens: alpha, scale, position, transform and fill.
#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace dm::ui {

namespace {
// The tweener whose onFinished is running, or null outside such a callback.
Tweener* gCurrent = nullptr;
const EngineReset kReset([] { gCurrent = nullptr; });

template <class T>
T* Prepare(GameObject* go, float duration) {
  if (!go) return nullptr;
  // Reuses a tween of the same type already on the object, so a second Begin takes over the first
  // instead of both writing the same value. Settings not assigned here, such as the delay and
  // curve, stay as they were.
  T* t = go->GetComponent<T>();
  if (!t) t = go->AddComponent<T>();
  t->duration = duration;
  t->style = Tweener::Style::Once;
  return t;
}
template <class T>
T* Start(T* t) {
  if (!t) return nullptr;
  // Direction comes before the reset, because ResetToBeginning picks its end from forward_.
  t->PlayForward();
  t->ResetToBeginning();
  // A tween without duration lands on its end value at once, inside Begin, and is switched off. No
  // update runs for it, so onFinished is not invoked on this path.
  if (t->duration <= 0) {
    t->Sample(1, true);
    t->SetEnabled(false);
  }
  return t;
}
}  // namespace

Tweener* Tweener::current() {
  return gCurrent;
}

// Continues from the current factor in the given direction. The started flag is left alone, so a
// delay already served is not served again.
void Tweener::Play(bool forward) {
  forward_ = forward;
  SetEnabled(true);
  Sample(static_cast<float>(factor_), false);
}

void Tweener::ResetToBeginning() {
  // Makes the next update count the delay afresh.
  started_ = false;
  // The beginning is the end opposite to the heading: 0 when playing forward, 1 when playing
  // backward.
  factor_ = forward_ ? 0.0 : 1.0;
  Sample(static_cast<float>(factor_), false);
}

void Tweener::Toggle() {
  // At factor 0 the only way to go is forward; anywhere else the direction flips, so a tween
  // stopped halfway turns back.
  forward_ = factor_ > 0 ? !forward_ : true;
  SetEnabled(true);
}

void Tweener::Sample(float factor, bool isFinished) {
  // Only the input to the curve is clamped. The curve's own result is passed on as it is, so it
  // may overshoot the end values.
  float t = std::clamp(factor, 0.0f, 1.0f);
  OnSample(animationCurve.Evaluate(t), isFinished);
}

void Tweener::OnUpdate() {
  double dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (!started_) {
    started_ = true;
    // Minus one marks that no delay is pending; zero or more is the time waited so far.
    delayed_ = delay > 0 ? 0 : -1;
  }
  if (delayed_ >= 0) {
    // Counted up in double and ended by SpanElapsed, so a float delay never costs a frame.
    delayed_ += dt;
    if (!SpanElapsed(delayed_, delay)) return;
    // The time beyond the delay goes into the first step: with a delay of 0.5, 0.4 waited and a
    // frame of 0.2, the tween advances by 0.1.
    dt = std::max(0.0, delayed_ - delay);
    delayed_ = -1;
  }
  // Without a duration the step of 2 carries the factor past either end in a single frame.
  double step = duration > 0 ? dt / duration : 2.0;
  factor_ += forward_ ? step : -step;
  if (style == Style::Loop) {
    // Subtracting the floor wraps both ways: 1.25 becomes 0.25, and -0.25, whose floor is -1,
    // becomes 0.75.
    if (factor_ > 1) factor_ -= std::floor(factor_);
    if (factor_ < 0) factor_ -= std::floor(factor_);
  } else if (style == Style::PingPong) {
    if (factor_ > 1) {
      // Reflects the overshoot at the end: 1.25 becomes 0.75 heading back. Below, -0.25 becomes
      // 0.25 heading forward.
      factor_ = 1 - (factor_ - std::floor(factor_));
      forward_ = false;
    } else if (factor_ < 0) {
      factor_ = -factor_;
      factor_ -= std::floor(factor_);
      forward_ = true;
    }
  }
  // A tween arrives at the end it is heading for; a frame of no time does not finish it. The
  // factor is a sum of float frame times over the duration: SpanElapsed keeps their rounding
  // from adding a frame.
  bool arrived = forward_ ? SpanElapsed(factor_, 1.0) : SpanElapsed(1.0 - factor_, 1.0);
  if (style == Style::Once && (duration <= 0 || arrived)) {
    factor_ = forward_ ? 1.0 : 0.0;
    Sample(static_cast<float>(factor_), true);
    // Switched off before onFinished, so a callback that restarts this tween is not undone
    // afterwards.
    SetEnabled(false);
    // Saved and restored because a callback may finish another tween and nest this block.
    Tweener* previous = gCurrent;
    gCurrent = this;
    onFinished.Invoke();
    gCurrent = previous;
    return;
  }
  Sample(static_cast<float>(factor_), false);
}

// --- Alpha ------------------------------------------------------------------------------------

float TweenAlpha::value() const {
  // A widget takes precedence over a panel on the same object, here and in SetValue, so reading
  // and writing reach the same alpha.
  if (auto* w = GetComponent<Widget>()) return w->color.a;
  if (auto* p = GetComponent<Panel>()) return p->alpha;
  return 1;
}

void TweenAlpha::SetValue(float a) {
  if (auto* w = GetComponent<Widget>())
    w->color.a = a;
  else if (auto* p = GetComponent<Panel>())
    p->alpha = a;
}

TweenAlpha* TweenAlpha::Begin(GameObject* go, float duration, float alpha) {
  auto* t = Prepare<TweenAlpha>(go, duration);
  if (!t) return nullptr;
  // Starts from the alpha shown now, so a Begin during a running fade carries on from there
  // without a jump.
  t->from = t->value();
  t->to = alpha;
  return Start(t);
}

// --- Scale ------------------------------------------------------------------------------------

void TweenScale::OnSample(float t, bool) {
  transform()->SetLocalScale(from + (to - from) * t);
}
void TweenScale::CaptureValue(bool start) {
  (start ? from : to) = transform()->localScale();
}

TweenScale* TweenScale::Begin(GameObject* go, float duration, Vec3 scale) {
  auto* t = Prepare<TweenScale>(go, duration);
  if (!t) return nullptr;
  t->from = go->transform().localScale();
  t->to = scale;
  return Start(t);
}

// --- Position ---------------------------------------------------------------------------------

void TweenPosition::OnSample(float t, bool) {
  Vec3 p = from + (to - from) * t;
  if (worldSpace)
    transform()->SetPosition(p);
  else
    transform()->SetLocalPosition(p);
}
void TweenPosition::CaptureValue(bool start) {
  (start ? from : to) = worldSpace ? transform()->position() : transform()->localPosition();
}

TweenPosition* TweenPosition::Begin(GameObject* go, float duration, Vec3 position) {
  auto* t = Prepare<TweenPosition>(go, duration);
  if (!t) return nullptr;
  // A reused component keeps its worldSpace flag, and the target position is then read in that
  // same space.
  t->from = t->worldSpace ? go->transform().position() : go->transform().localPosition();
  t->to = position;
  return Start(t);
}

// --- Transform --------------------------------------------------------------------------------

void TweenTransform::OnSample(float t, bool) {
  // The target is read anew at every sample, so a moving one is followed; without a target nothing
  // is written.
  if (!to) return;
  Transform* self = transform();
  Vec3 p0, s0;
  Quat r0;
  if (from) {
    p0 = from->transform().position();
    r0 = from->transform().rotation();
    s0 = from->transform().localScale();
  } else {
    // The start is captured once, at the first sample. Reading it each time would feed the tween's
    // own movement back into its start.
    if (!haveStart_) {
      haveStart_ = true;
      startPos_ = self->position();
      startRot_ = self->rotation();
      startScale_ = self->localScale();
    }
    p0 = startPos_;
    r0 = startRot_;
    s0 = startScale_;
  }
  const Transform& dst = to->transform();
  self->SetPosition(Vec3::Lerp(p0, dst.position(), t));
  self->SetRotation(Quat::Slerp(r0, dst.rotation(), t));
  self->SetLocalScale(Vec3::Lerp(s0, dst.localScale(), t));
}

TweenTransform* TweenTransform::Begin(GameObject* go, float duration, GameObject* to) {
  auto* t = Prepare<TweenTransform>(go, duration);
  if (!t) return nullptr;
  t->from.reset();
  // Must be cleared before Start, whose first sample captures the new starting pose.
  t->haveStart_ = false;
  t->to = to;
  return Start(t);
}

// --- Fill -------------------------------------------------------------------------------------

void TweenFill::OnSample(float t, bool) {
  if (auto* s = GetComponent<Sprite>()) s->SetFillAmount(from + (to - from) * t);
}
void TweenFill::CaptureValue(bool start) {
  if (auto* s = GetComponent<Sprite>()) (start ? from : to) = s->fillAmount();
}

TweenFill* TweenFill::Begin(GameObject* go, float duration, float fill) {
  auto* t = Prepare<TweenFill>(go, duration);
  if (!t) return nullptr;
  auto* s = go->GetComponent<Sprite>();
  // Without a sprite the tween still runs and finishes, but it writes nothing.
  t->from = s ? s->fillAmount() : 0.0f;
  t->to = fill;
  return Start(t);
}

}  // namespace dm::ui
