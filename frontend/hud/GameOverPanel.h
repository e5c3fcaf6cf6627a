// The end of a match: a finish or crash popup, then either the automatic respawn (a loss that
// does not end the match) or the results screen with the car on show, the trick and goal rows,
// the experience bar counting up level by level, the cash card and the result buttons.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class Goal;

// One row of the results' trick list.
class TrickScore : public dm::Component {
 public:
  dm::Ref<dm::ui::Label> title;
  dm::Ref<dm::ui::Label> amount;
  dm::Ref<dm::ui::Label> amountExp;
};

class GameOverPanel : public dm::Component {
 public:
  dm::Ref<dm::GameObject> popupCrashed;
  dm::Ref<dm::GameObject> popupCompleted;
  dm::Ref<dm::ui::Label> levelInfo;
  std::vector<dm::Ref<dm::GameObject>> starsOn;
  dm::Ref<dm::ui::Label> yourTime;
  dm::Ref<dm::GameObject> newRecord;
  dm::Ref<dm::ui::Label> targetTime;
  dm::Ref<dm::GameObject> goalSelector;
  std::vector<dm::Ref<Goal>> goals;
  dm::Ref<dm::GameObject> _derby;
  dm::Ref<dm::GameObject> _derbySmall;
  dm::Ref<dm::ui::Label> enemiesTxt;
  dm::Ref<dm::ui::Label> enemiesSmallTxt;
  dm::Ref<dm::GameObject> _raceOffline;
  dm::Ref<dm::GameObject> _raceOfflineSmall;
  dm::Ref<dm::GameObject> starsContainer;
  std::vector<dm::Ref<dm::GameObject>> starsSmallOn;
  dm::Ref<dm::GameObject> _raceOnline;
  dm::Ref<dm::GameObject> _raceOnlineSmall;
  dm::Ref<dm::ui::Sprite> onlineGlow;
  dm::Ref<dm::ui::Label> placeTxt;
  dm::Ref<dm::ui::Label> placeSmallTxt;
  std::vector<dm::Ref<dm::GameObject>> onlinePlaces;
  std::vector<dm::Color> placeColors;
  dm::Ref<dm::ui::Sprite> onlineSmallPlace;
  std::vector<dm::Color> placeSmallColors;
  dm::Ref<dm::GameObject> popupGameOver;
  dm::Ref<dm::GameObject> btnsGameOver;
  dm::Ref<dm::ui::Sprite> cashGlow;
  dm::Color cashGlowColor{1, 0.85f, 0.2f, 1};
  dm::Ref<dm::GameObject> cashCard;
  dm::Ref<dm::ui::Label> cashAmount;
  dm::Ref<dm::ui::Label> cashAmountX2;
  dm::Ref<dm::GameObject> btnX2;
  dm::Ref<dm::GameObject> levelCard;
  dm::Ref<dm::ui::Label> levelCardTxt;
  std::vector<dm::Ref<TrickScore>> tricksScores;
  dm::Ref<dm::ui::Label> expAmount;
  dm::Ref<dm::ui::Label> expPlus;
  dm::Ref<dm::ui::Label> lvlCurrent;
  dm::Ref<dm::ui::Label> lvlNext;
  dm::Ref<dm::ui::Label> expProg;
  dm::Ref<dm::ui::TweenFill> expFill;

  // stars: earned stars (offline race) or the 0-based place (online race); oldStars: the stars
  // held before (offline race).
  void ShowGameOver(bool isWin, int stars, int oldStars);
  void SetOfflineRaceCompleted(int stars, int oldStars);
  void SetOnlineRaceCompleted(int place);
  void SetDerbyCompleted();

  // The results routine is running (from ShowGameOver to the result buttons or the respawn).
  bool running() const { return running_ > 0; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  dm::Routine Results(bool isWin, int stars, int oldStars);
  void PlaceCarForShow(bool isWin);
  void FillTrickRows(float& x);
  int running_ = 0;
};
