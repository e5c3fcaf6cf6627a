/*
 * Turns a tap into sound, animation and a delayed effect. OnClick adds the sound and the analytics
 * report around OnClickMe, which fires doImmediate and then chooses between carrying the click out
 * at once and waiting in DelayedClick. Both ways end in CallAll, which switches the bound objects
 * and invokes myClickEvent.
 */
#include "frontend/widgets/CustomButton.h"

#include "frontend/widgets/TweenOnEnable.h"
#include "frontend/widgets/UILocker.h"
#include "platform/sound.h"
#include "state/AnalyticsManager.h"
#include "state/SessionData.h"

void CustomButton::OnCreate() {
  if (isTS) {
    auto* pop = gameObject()->AddComponent<dm::ui::TweenScale>();
    // The tween is added switched off so that the pop waits for a click.
    pop->SetEnabled(false);
    pop->duration = kPopSeconds;
    pop->from = dm::Vec3{kPopFromScale, kPopFromScale, kPopFromScale};
    ts = pop;
  }
}

void CustomButton::OnEnable() {
  // A button shown again is never left half-popped.
  if (ts) {
    ts->SetEnabled(false);
    transform()->SetLocalScale(ts->to);
  }
}

void CustomButton::OnClick() {
  PlayClickSound();
  OnClickMe(false);
  if (!analyticsName.empty()) ReportClick();
}

void CustomButton::OnClickMe(bool isInst) {
  dm::Ref<CustomButton> self(this);
  doImmediate.Invoke();
  // A doImmediate handler may destroy this button, and nothing below may touch it then.
  if (!self) return;
  if (isTweenAllReverse) {
    if (auto* panel = GetComponentInParent<TweenOnEnable>())
      panel->PlayReverse();
    else
      dm::Log::Error("wtf no tweenonenable");
  }
  bool tried = false;
  if (ts && gameObject()->activeInHierarchy()) {
    ts->Play(true);
    ts->ResetToBeginning();
    tried = true;
  } else {
    tried = isTweenAllReverse && gameObject()->activeInHierarchy();
  }
  // With no animation to wait for, or on an instant press, the effect comes at once.
  if (!tried || isInst) {
    CallAll();
    return;
  }
  StartRoutine(DelayedClick());
}

dm::Routine CustomButton::DelayedClick() {
  if (UILocker::Instance) UILocker::Instance->SetActive(true);
  co_await dm::WaitForRealSeconds(delay);
  // The lock is lifted before CallAll, so the click's handlers run with the screen unlocked.
  if (UILocker::Instance) UILocker::Instance->SetActive(false);
  CallAll();
}

void CustomButton::CallAll() {
  if (toOpen) toOpen->SetActive(true);
  if (toClose) toClose->SetActive(false);
  myClickEvent.Invoke();
}

void CustomButton::PlayClickSound() {
  if (!_soundName.empty()) dm::Sound::PlayUISound(_soundName, 1);
}

void CustomButton::ReportClick() {
  AnalyticsManager::ButtonClick(analyticsName, SessionData::Instance()->playTimeSeconds);
}
