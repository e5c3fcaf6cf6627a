#include "frontend/widgets/TweenOnEnable.h"

#include "state/GameData.h"

namespace {
// Restart a tween that heads forward; one caught going back turns round from where it is.
void Enter(dm::ui::Tweener& t) {
  if (t.direction() == dm::ui::Tweener::Direction::Forward) {
    t.ResetToBeginning();
    t.PlayForward();
  } else {
    t.Toggle();
  }
}
}  // namespace

void TweenOnEnable::PlayForward() {
  for (auto& a : tweenAlphas)
    if (a) {
      a->duration = duration;
      Enter(*a);
    }
  if (tweenPositions.empty()) return;
  dm::ui::Curve curve = PanelCurve();
  for (auto& p : tweenPositions)
    if (p) {
      p->animationCurve = curve;
      p->duration = duration;
      Enter(*p);
    }
}

void TweenOnEnable::PlayReverse() {
  for (auto& a : tweenAlphas)
    if (a) {
      a->duration = duration;
      a->Toggle();
    }
  if (tweenPositions.empty()) return;
  dm::ui::Curve curve = PanelCurve();
  for (auto& p : tweenPositions)
    if (p) {
      p->animationCurve = curve;
      p->duration = duration;
      p->Toggle();
    }
}

dm::ui::Curve TweenOnEnable::PanelCurve() {
  return dm::ui::Curve::Linear();
}
