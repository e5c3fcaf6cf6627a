// A tile of the career's stage list; on the free-ride page, a biome tile.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class StageItem : public dm::Component, public dm::ui::ClickHandler {
 public:
  int index = 0;  // stage index, or biome index on the free-ride page
  dm::Ref<dm::ui::Label> title;
  dm::Ref<dm::ui::Sprite> portrait;
  dm::Ref<dm::ui::Label> rewardCash;
  dm::Ref<dm::ui::Label> rewardExp;
  dm::Ref<dm::GameObject> lockContainer;
  dm::Ref<dm::ui::Label> lvlNeed;
  dm::Ref<dm::GameObject> unlockContainer;
  dm::Ref<dm::ui::Label> progressTxt;
  dm::Ref<dm::ui::Sprite> progressFill;
  dm::Ref<dm::GameObject> doneContainer;
  dm::Ref<dm::ui::Label> completedPercent;
  dm::Ref<dm::ui::TweenAlpha> ta;
  dm::Ref<dm::ui::TweenScale> ts;
  // A biome tile on the free-ride page starts the ride; a stage tile opens its maps.
  bool isBiome = false;

  void SelectStage();
  void ClickMeAsMapItem();
  void InitTweens();
  void HideStates();
  void OnClick() override;
  void OnEnable() override;
};
