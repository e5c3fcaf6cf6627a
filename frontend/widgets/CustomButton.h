// The game's button: a click plays its sound, reports it to analytics, pops the button, locks
// the screen for a short real-time delay and then opens, closes and calls what the layout set.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class CustomButton : public dm::Component, public dm::ui::ClickHandler {
 public:
  dm::Ref<dm::GameObject> toOpen;
  dm::Ref<dm::GameObject> toClose;
  dm::Event<> doImmediate;
  dm::Event<> myClickEvent;
  bool isTS = false;
  bool isTweenAllReverse = false;
  std::string analyticsName;
  dm::Ref<dm::ui::TweenScale> ts;
  float delay = 0.175f;  // real seconds between the click and its effect
  std::string _soundName;

  static constexpr float kPopSeconds = 0.25f;
  static constexpr float kPopFromScale = 0.8f;

  // The toolkit's click message: a player's tap.
  void OnClick() override;
  void OnClickMe(bool isInst);
  // Presses the button for the player: no sound, no analytics, no delay.
  void PublicOnClick() { OnClickMe(true); }
  void OnClickInst() { OnClickMe(true); }
  void PublicOnClickNoInst() { OnClick(); }
  // Carries the click out.
  void CallAll();

  void OnCreate() override;
  void OnEnable() override;

 private:
  dm::Routine DelayedClick();
  void PlayClickSound();
  void ReportClick();
};
