#include "frontend/widgets/UILocker.h"

dm::Ref<UILocker> UILocker::Instance;

namespace {
void ForgetLocker() {
  UILocker::Instance.reset();
}
// A new engine starts without the last run's input lock.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetLocker), true);
}  // namespace

void UILocker::OnCreate() {
  Instance = this;
}

void UILocker::OnStart() {
  Close();
}

void UILocker::SetActive(bool f) {
  gameObject()->SetActive(f);
}

void UILocker::Close() {
  gameObject()->SetActive(false);
}

void UILocker::OnEnable() {
  // The lift counts real seconds: a lock shown in the paused match (time scale 0) must lift too.
  StopRoutine(closing_);
  closing_ = StartRoutine(CloseLater());
}

dm::Routine UILocker::CloseLater() {
  co_await dm::WaitForRealSeconds(kMaxLockSeconds);
  Close();
}
