/*
 * Turns the scorer's static calls into changes on the registered panel's labels, tweens and timer
 * bar. OnCreate registers the panel and finds the money pop-up's tweens; from then on each static
 * operation fetches the panel again and returns quietly if it is gone. Points, multiplier and time
 * left come in ready-made, and no score is computed here.
 */
#include "gameplay/scoring/ScoreCanvas.h"

#include "gameplay/scoring/PreviousScore.h"
#include "platform/localization.h"

dm::Ref<dm::GameObject> ScoreCanvas::Instance;
dm::Ref<ScoreCanvas> ScoreCanvas::Current;

namespace {
void ForgetCanvas() {
  ScoreCanvas::Instance.reset();
  ScoreCanvas::Current.reset();
}
// A new engine starts without the last run's combo panel.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetCanvas), true);

ScoreCanvas* Panel() {
  return ScoreCanvas::Current.get();
}
void SetText(const dm::Ref<dm::ui::Label>& l, const std::string& s) {
  if (l) l->text = s;
}
}  // namespace

void ScoreCanvas::OnCreate() {
  Instance = gameObject();
  Current = this;
  // The money object may carry several tweens: moneyTA takes the alpha tween, moneyTT the first
  // one of another kind.
  if (dm::GameObject* money = MoneyReward.get()) {
    moneyTA = money->GetComponent<dm::ui::TweenAlpha>();
    for (auto* t : money->GetComponents<dm::ui::Tweener>())
      if (!dynamic_cast<dm::ui::TweenAlpha*>(t)) {
        moneyTT = t;
        break;
      }
  }
}

// If another panel has registered itself meanwhile, its references must survive this one's end.
void ScoreCanvas::OnDestroy() {
  if (Current.get() == this) {
    Current.reset();
    Instance.reset();
  }
}

// Tweens of other kinds on the same object are left as they are.
void ScoreCanvas::Replay(dm::GameObject* go) {
  if (!go) return;
  for (auto* t : go->GetComponents<dm::ui::Tweener>()) {
    if (!dynamic_cast<dm::ui::TweenAlpha*>(t) && !dynamic_cast<dm::ui::TweenPosition*>(t) &&
        !dynamic_cast<dm::ui::TweenScale*>(t))
      continue;
    t->ResetToBeginning();
    t->PlayForward();
  }
}

// A kind without a title of its own, launchspeed here, returns current, so the label keeps its
// text.
std::string ScoreCanvas::TitleOf(scoretype type, const std::string& current) {
  switch (type) {
    case scoretype::drift:
      return dm::Texts::Get("drift") + "!";
    case scoretype::crash:
      return dm::Texts::Get("crash") + "!";
    case scoretype::airtime:
      return dm::Texts::Get("air") + "!";
    case scoretype::barrelroll:
      return "BARREL ROLL!";
    case scoretype::flip:
      return "FLIP!";
    case scoretype::kill:
      return "DESTROY!";
    case scoretype::launchspeed:
      break;
  }
  return current;
}

void ScoreCanvas::ShowScore(float score, scoretype type, int multiplicator, float timeLeft) {
  if (ScoreCanvas* p = Panel()) p->StartScoreCount(score, type, multiplicator);
  UpdateComboTimer(timeLeft);
}

void ScoreCanvas::StartScoreCount(float score, scoretype type, int mult) {
  if (Title) Title->text = TitleOf(type, Title->text);
  SetText(Score, dm::ui::format::Number(score, "0"));
  SetText(Multiplicator, "X" + std::to_string(mult));
  ShowUI();
}

// The value is the filled share of the bar, not seconds: the scorer passes 0.5 when 1 s of its 2 s
// window is left.
void ScoreCanvas::UpdateComboTimer(float time) {
  if (ScoreCanvas* p = Panel(); p && p->timerImage) p->timerImage->SetFillAmount(time);
}

void ScoreCanvas::ShowUI() {
  if (ui_container) ui_container->transform().SetLocalScale(dm::Vec3::One());
}

void ScoreCanvas::HideUI() {
  if (ui_container) ui_container->transform().SetLocalScale(dm::Vec3::Zero());
}

void ScoreCanvas::HideScore() {
  if (ScoreCanvas* p = Panel()) p->HideUI();
}

void ScoreCanvas::ShowCrash(float score, scoretype type) {
  ScoreCanvas* p = Panel();
  // An empty ring has to leave here, since the modulo below would divide by zero.
  if (!p || p->DerbyScores.empty()) return;
  // The index moves on before it is used, so the first crash shows in the ring's second pop-up.
  p->currentDerbyScore = (p->currentDerbyScore + 1) % static_cast<int>(p->DerbyScores.size());
  // Inside this class the member PreviousScore hides the type of that name, hence the leading
  // colons.
  if (::PreviousScore* s = p->DerbyScores[p->currentDerbyScore].get())
    s->ShowPrevScore(score, type);
}

void ScoreCanvas::ShowLastActionScore(float score, scoretype type) {
  if (ScoreCanvas* p = Panel(); p && p->PreviousScore) p->PreviousScore->ShowPrevScore(score, type);
}

void ScoreCanvas::ShowBestCombo(int amount) {
  ScoreCanvas* p = Panel();
  if (!p) return;
  if (p->bestCombo) {
    p->bestCombo->ResetToBeginning();
    p->bestCombo->PlayForward();
  }
  SetText(p->bestComboAmount, std::to_string(amount));
}

// Just the number is blanked; the bestCombo tween is not touched.
void ScoreCanvas::HideBestCombo() {
  if (ScoreCanvas* p = Panel()) SetText(p->bestComboAmount, "");
}

void ScoreCanvas::ShowMoneyReward(float reward) {
  ScoreCanvas* p = Panel();
  if (!p) return;
  if (p->MoneyReward) p->MoneyReward->SetActive(true);
  // The cast gives both pointers one type, which the braced list needs. Either may be null when
  // the money object lacks that tween.
  for (dm::ui::Tweener* t : {static_cast<dm::ui::Tweener*>(p->moneyTA.get()), p->moneyTT.get()})
    if (t) {
      t->ResetToBeginning();
      t->PlayForward();
    }
  SetText(p->MoneyRewardText, dm::ui::format::Number(reward, "0"));
}

void ScoreCanvas::HideMoneyReward() {
  if (ScoreCanvas* p = Panel(); p && p->MoneyReward) p->MoneyReward->SetActive(false);
}

// Without the bestScore label the amount is not shown either.
void ScoreCanvas::ShowBestScore(const std::string& what, int amount) {
  ScoreCanvas* p = Panel();
  if (!p || !p->bestScore) return;
  p->bestScore->gameObject()->SetActive(true);
  Replay(p->bestScore->gameObject());
  p->bestScore->text = "BEST " + what;
  SetText(p->bestScoreAmount, std::to_string(amount));
}
