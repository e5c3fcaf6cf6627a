// The pop-up of one finished action (title and points), in the combo display's ring of crash
// pop-ups. It starts hidden.
#pragma once

#include <string>

#include "gameplay/scoring/ScoreCanvas.h"
#include "platform/engine.h"
#include "platform/ui.h"

class PreviousScore : public dm::Component {
 public:
  dm::Ref<dm::ui::Label> Title;
  dm::Ref<dm::ui::Label> Score;
  dm::Ref<dm::ui::TweenAlpha> alphaTween;
  dm::Ref<dm::ui::TweenPosition> positionTween;
  dm::Ref<dm::GameObject> bestGO;

  void ShowPrevScore(float score, ScoreCanvas::scoretype type);
  void Hide();

  // The pop-up's title of each kind.
  static std::string TitleOf(ScoreCanvas::scoretype type, const std::string& current);

  void OnCreate() override;
};
