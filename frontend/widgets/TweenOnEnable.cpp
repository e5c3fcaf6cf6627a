#include "frontend/widgets/TweenOnEnable.h"

#include "state/GameData.h"

void EnterTween(dm::ui::Tweener& t) {
  if (t.direction() == dm::ui::Tweener::Direction::Forward) {
    t.ResetToBeginning();
    t.PlayForward();
  } else {
    t.Toggle();
  }
}

void TweenOnEnable::PlayForward() {
  for (auto& a : tweenAlphas)
    if (a) {
      a->duration = duration;
      EnterTween(*a);
    }
  if (tweenPositions.empty()) return;
  dm::ui::Curve curve = PanelCurve();
  for (auto& p : tweenPositions)
    if (p) {
      p->animationCurve = curve;
      p->duration = duration;
      EnterTween(*p);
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
