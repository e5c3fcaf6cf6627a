/*
 * Drives a panel's tweens in and out: OnEnable calls PlayForward, which hands each tween to
 * EnterTween, and PlayReverse toggles the same tweens. Duration and slide curve are written before
 * each start, so a changed value takes effect on the next run.
 */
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
  // A panel that only fades returns here, before the settings are read for a curve.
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
  // Settings without a curve leave the slide straight.
  std::vector<std::pair<float, float>> keys;
  for (const dm::Vec2& k : GameData::GameSettings().animationCurveForTPs)
    keys.emplace_back(k.x, k.y);
  return dm::ui::Curve(std::move(keys));
}
