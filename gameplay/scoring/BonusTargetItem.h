// One bonus-target row of the HUD, the pause popup or the start panel (also the start panel's
// collect-all-doubled row).
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class BonusTargetItem : public dm::Component {
 public:
  dm::Ref<dm::ui::Label> title;
  dm::Ref<dm::ui::Label> progress;
  dm::Ref<dm::ui::Label> done;
  dm::Ref<dm::GameObject> rewardsParent;
  dm::Ref<dm::ui::Label> rewardCoins;
  dm::Ref<dm::ui::Label> rewardExp;
  dm::Ref<dm::GameObject> btnCollect;
  dm::Ref<dm::GameObject> btnOpenPause;
  dm::Ref<dm::ui::Sprite> fill;
  std::string wordID;

  // Screen handlers of the row's buttons.
  void ButtonPause();
  void ButtonCollect();
  void ButtonCollectX2();

  void OnEnable() override;
};
