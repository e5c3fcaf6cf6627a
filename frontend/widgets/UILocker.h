// The scene's input lock: a full-screen object that swallows touches while a button's short
// delay runs, so a second tap cannot land before the first one's effect.
#pragma once

#include "platform/engine.h"

class UILocker : public dm::Component {
 public:
  // The scene's locker, set on creation; empty once it is gone.
  static dm::Ref<UILocker> Instance;

  // Seconds after which a shown lock lifts itself, whatever happened to the button.
  static constexpr float kMaxLockSeconds = 0.3f;

  void SetActive(bool f);
  void Close();

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;

 private:
  dm::Routine CloseLater();
  dm::RoutineHandle closing_;
};
