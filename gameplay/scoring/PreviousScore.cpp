/*
 * Shows the last trick's title and score with a fade and a movement. It starts hidden, and each
 * ShowPrevScore call activates it and plays both tweens from the start.
 */
#include "gameplay/scoring/PreviousScore.h"

void PreviousScore::OnCreate() {
  alphaTween = GetComponent<dm::ui::TweenAlpha>();
  positionTween = GetComponent<dm::ui::TweenPosition>();
  Hide();
}

void PreviousScore::Hide() {
  gameObject()->SetActive(false);
}

std::string PreviousScore::TitleOf(ScoreCanvas::scoretype type, const std::string& current) {
  using T = ScoreCanvas::scoretype;
  switch (type) {
    case T::drift:
      return "DRIFT!";
    case T::crash:
      return "CRASH!";
    case T::airtime:
      return "AIR!";
    case T::barrelroll:
      return "BARREL ROLL!";
    case T::flip:
      return "FLIP!";
    case T::launchspeed:
      return "LAUNCH!";
    case T::kill:
      // Has no title of its own, so the label keeps its current text.
      break;
  }
  return current;
}

void PreviousScore::ShowPrevScore(float score, ScoreCanvas::scoretype type) {
  gameObject()->SetActive(true);
  for (auto* l : {Title.get(), Score.get()})
    if (l) l->color = dm::Color::White();
  for (dm::ui::Tweener* t : {static_cast<dm::ui::Tweener*>(alphaTween.get()),
                             static_cast<dm::ui::Tweener*>(positionTween.get())})
    if (t) {
      // Rewinding first makes a score that arrives during the animation start it over instead of
      // continuing midway.
      t->ResetToBeginning();
      t->PlayForward();
    }
  if (bestGO) bestGO->SetActive(false);
  // The present text is passed in as the fallback for a type without a title.
  if (Title) Title->text = TitleOf(type, Title->text);
  if (Score) Score->text = dm::ui::format::Number(score, "0");
}
