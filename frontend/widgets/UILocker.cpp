#include "frontend/widgets/UILocker.h"

dm::Ref<UILocker> UILocker::Instance;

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
