// The combo display, one panel of the match HUD: the running combo (title, points, multiplier and
// the draining timer bar), a ring of crash pop-ups, the best-combo notice and the money pop-up.
// The trick scorer reaches the scene's panel through the static operations; without a panel in
// the scene they do nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class PreviousScore;

class ScoreCanvas : public dm::Component {
 public:
  enum class scoretype {
    drift = 0,
    crash = 1,
    airtime = 2,
    barrelroll = 3,
    flip = 4,
    launchspeed = 5,
    kill = 6
  };

  // The scene's panel: its object, and the component the static operations act on.
  static dm::Ref<dm::GameObject> Instance;
  static dm::Ref<ScoreCanvas> Current;

  dm::Ref<dm::ui::Label> Title;
  dm::Ref<dm::ui::Label> Score;
  dm::Ref<dm::ui::Label> Multiplicator;
  dm::Ref<dm::GameObject> ui_container;  // scale 1 shows the combo, scale 0 hides it
  dm::Ref<dm::ui::Sprite> timerImage;
  dm::Ref<dm::GameObject> MoneyReward;
  dm::Ref<dm::ui::Label> MoneyRewardText;
  dm::Ref<::PreviousScore> PreviousScore;
  dm::Ref<dm::ui::Label> bestScore;
  dm::Ref<dm::ui::Label> bestScoreAmount;
  int currentDerbyScore = 0;
  std::vector<dm::Ref<::PreviousScore>> DerbyScores;
  dm::Ref<dm::ui::TweenAlpha> bestCombo;
  dm::Ref<dm::ui::Label> bestComboAmount;
  dm::Ref<dm::ui::TweenAlpha> moneyTA;
  dm::Ref<dm::ui::Tweener> moneyTT;

  static void ShowScore(float score, scoretype type, int multiplicator, float timeLeft);
  static void UpdateComboTimer(float time);
  static void HideScore();
  static void ShowCrash(float score, scoretype type);
  static void ShowLastActionScore(float score, scoretype type);
  static void ShowBestCombo(int amount);
  static void HideBestCombo();
  static void ShowMoneyReward(float reward);
  static void HideMoneyReward();
  static void ShowBestScore(const std::string& what, int amount);

  void StartScoreCount(float score, scoretype type, int mult);
  void ShowUI();
  void HideUI();

  // The running combo's title of each kind.
  static std::string TitleOf(scoretype type, const std::string& current);
  // Replays a notice's alpha, position and scale tweens from their start.
  static void Replay(dm::GameObject* go);

  void OnCreate() override;
  void OnStart() override { HideUI(); }
  void OnDestroy() override;
};
