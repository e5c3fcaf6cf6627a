// Component: the enabled flag, and its routines and delayed calls, which the engine runs.
#include <functional>
#include <string>

#include "platform/engine.h"

namespace dm {

// Passes a component's routines and delayed calls on to the engine, which keeps them; only the
// enabled flag is changed here.
Component::Component() = default;

Component::~Component() = default;

void Component::SetEnabled(bool e) {
  // Setting the same value again stops here, so the engine hears only of real changes, and hears
  // after the flag has its new value.
  if (enabled_ == e) return;
  enabled_ = e;
  Engine::Get().OnComponentEnabledChanged(this);
}

RoutineHandle Component::StartRoutine(Routine r) {
  return Engine::Get().Start(this, std::move(r));
}

void Component::StopRoutine(RoutineHandle h) {
  Engine::Get().Stop(h);
}

void Component::StopAllRoutines() {
  Engine::Get().StopAll(this);
}

void Component::Invoke(const std::string& n, float delay, std::function<void()> fn, float repeat) {
  Engine::Get().AddInvoke(this, n, delay, std::move(fn), repeat);
}

void Component::CancelInvoke(const std::string& n) {
  // A name narrows the match to calls of that name; null matches them all.
  Engine::Get().CancelInvokes(this, &n);
}

void Component::CancelInvoke() {
  Engine::Get().CancelInvokes(this, nullptr);
}

bool Component::IsInvoking(const std::string& n) const {
  return Engine::Get().HasInvoke(this, &n);
}

bool Component::IsInvoking() const {
  return Engine::Get().HasInvoke(this, nullptr);
}

}  // namespace dm
