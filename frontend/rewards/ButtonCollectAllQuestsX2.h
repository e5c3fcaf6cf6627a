// The quests screen's collect-all button: one video pays every done quest and ready free money
// twice.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class ButtonCollectAllQuestsX2 : public dm::Component {
 public:
  dm::Ref<dm::ui::Label> rewardText;

  void CollectAllX2() { WatchAds(); }
  void WatchAds();
  void AdsWatched() { GiveReward(); }
  void GiveReward();
};
