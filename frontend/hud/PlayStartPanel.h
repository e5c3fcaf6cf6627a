// The panel shown before play: mode title, description, goals and their rewards, the derby's
// bot count and the match's bonus targets. It also writes the match's reward tables into the
// session (race time limits and star rewards, online prize shares, derby bot count), from which
// the mode managers pay.
#pragma once

#include <vector>

#include "gameplay/modes/MatchStartPanel.h"
#include "platform/engine.h"
#include "platform/ui.h"

class BonusTargetItem;

// One row of goals, in the start and results panels.
class Goal : public dm::Component {
 public:
  dm::Ref<dm::GameObject> stars;
  dm::Ref<dm::GameObject> place;
  dm::Ref<dm::ui::Label> info;
  dm::Ref<dm::ui::Label> reward;
  dm::Ref<dm::ui::Label> rewardExp;
  dm::Ref<dm::GameObject> completed;

  // The row's reward block: the parent object of its reward label.
  dm::GameObject* rewardBlock() const;
};

class PlayStartPanel : public MatchStartPanel {
 public:
  static dm::Ref<PlayStartPanel> Instance;

  dm::Ref<dm::ui::Label> description;
  std::vector<dm::Ref<dm::GameObject>> titleSwitch;
  std::vector<dm::Ref<dm::ui::Label>> titleLevelNum;
  std::vector<dm::Ref<dm::GameObject>> goalsSwitchOffline;
  std::vector<dm::Ref<dm::GameObject>> goalsSwitchOnline;
  std::vector<dm::Ref<dm::GameObject>> hideOnStart;
  std::vector<dm::Ref<dm::GameObject>> showOnStart;
  dm::Ref<BonusTargetItem> btnCollectX2;
  int mode = 0;
  std::vector<dm::Ref<Goal>> goalsRaceOffline;
  dm::Ref<dm::ui::Label> coinsCollectedText;
  dm::Ref<Goal> goalFreemodeOffline;
  dm::Ref<dm::ui::Label> botsCountText;
  dm::Ref<dm::ui::Label> coinReward;
  dm::Ref<dm::ui::Label> expReward;
  int botsCount = 2;
  dm::Ref<dm::GameObject> btnBotsPlus;
  dm::Ref<dm::GameObject> btnBotsMinus;
  std::vector<dm::Ref<Goal>> goalsRaceOnline;
  std::vector<dm::Ref<Goal>> goalsFreemodeOnline;
  dm::Ref<dm::ui::Label> derbyOnlineCoinReward;
  dm::Ref<dm::GameObject> bonusTargetContainer;
  dm::TemplateRef bonusTargetItemPrefab;
  dm::Ref<dm::ui::Grid> bonusTargetParent;

  void TapToStart();
  BonusTargetItem* InstantiateBonusTargetItem() override;
  void HideBonusTargets() override;
  BonusTargetItem* CollectAllX2Row() override { return btnCollectX2.get(); }
  void SetCoinsCollected(const std::string& text) override {
    if (coinsCollectedText) coinsCollectedText->text = text;
  }
  void BtnMinus();
  void BtnPlus();
  void UpdateBotsCount();
  void SetRaceOffline();
  void SetRaceOnline();
  void SetDerbyOffline();
  void SetDerbyOnline();
  void SetFreemodeOffline();
  void SetFreemodeOnline();

  // The match has nothing to run from (its race is not in the catalogue): no start.
  bool startRefused() const { return startRefused_; }

  void OnCreate() override;
  void OnStart() override;

 private:
  bool startRefused_ = false;
};
