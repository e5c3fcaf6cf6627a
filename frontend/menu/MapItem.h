// A tile of a career stage's race maps; on the derby page, a derby-zone tile.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class BonusTargetItem;
class ModeData;

class MapItem : public dm::Component, public dm::ui::ClickHandler {
 public:
  int index = 0;  // race or zone index within the stage
  dm::Ref<dm::ui::Sprite> portrait;
  dm::Ref<dm::ui::Label> levelName;
  dm::Ref<dm::GameObject> completed;
  dm::Ref<dm::GameObject> active;
  dm::Ref<dm::GameObject> locked;
  std::vector<dm::Ref<dm::ui::Sprite>> activeStars;
  dm::Ref<dm::ui::Label> completedRecord;
  dm::Ref<dm::ui::Label> activeCash;
  dm::Ref<dm::ui::Label> activeExp;
  dm::Ref<dm::ui::Label> lockedReq;
  ModeData* modeData = nullptr;  // the catalogue's entry; catalogues live for the process
  dm::Ref<dm::GameObject> bonusTargetContainer;
  dm::TemplateRef bonusTargetItemPrefab;
  dm::Ref<dm::ui::Grid> bonusTargetParent;
  std::vector<dm::Ref<BonusTargetItem>> bonusTargetItems;
  dm::Ref<dm::ui::TweenAlpha> ta;
  dm::Ref<dm::ui::TweenScale> ts;

  void ClickMe();
  // The tile's bonus-target rows, with the saved flags of (mode, stage, this tile).
  void InitTargetItems(int mode, int stage);
  void InitTweens();
  void OnClick() override { ClickMe(); }
  void OnEnable() override;
};
