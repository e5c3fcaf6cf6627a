// The match's bonus targets: drawn once per match, measured by their listeners, booked into the
// match reward when reached.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "state/BonusTargetInfo.h"

class BonusTargetItem;
class Listener;

class BonusTargetManager : public dm::Component {
 public:
  static dm::Ref<BonusTargetManager> Instance;

  std::vector<dm::Ref<Listener>> currentListeners;
  std::vector<BonusTargetInfo> currentTargets;
  std::vector<dm::Ref<BonusTargetItem>> hudBonusTargetItems;
  std::vector<dm::Ref<BonusTargetItem>> startBonusTargetItems;
  std::vector<dm::Ref<BonusTargetItem>> pauseBonusTargetItems;
  dm::Ref<BonusTargetItem> collectAllX2;
  std::vector<int> randomIndexes;
  int mode = 0;
  int stage = 0, race = 0;
  int newIndex = -1;

  void InitNew();
  void CheckTarget(Listener* listener, float val);
  void Collect(BonusTargetItem* item);
  void TryCollectX2ByAds();
  void TryToCollectAllX2() { TryCollectX2ByAds(); }
  void CollectRewards();
  int GetRewardCash(int index) const;
  float GetRewardExp(int index) const;

  void OnCreate() override;
};
