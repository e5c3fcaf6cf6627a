// A panel's entrance and exit: its alpha and position tweens play forward when the panel is
// shown and back when a button of it asks for the exit.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

// Plays a panel tween in: one heading forward restarts from its beginning, one caught going
// back turns round from where it is.
void EnterTween(dm::ui::Tweener& t);

class TweenOnEnable : public dm::Component {
 public:
  std::vector<dm::Ref<dm::ui::TweenAlpha>> tweenAlphas;
  std::vector<dm::Ref<dm::ui::TweenPosition>> tweenPositions;
  float duration = 0.25f;

  void PlayForward();
  void PlayReverse();
  void OnEnable() override { PlayForward(); }

  // The easing every panel's slide shares (from the gameplay settings).
  static dm::ui::Curve PanelCurve();
};
