// The match's bonus targets: up to three drawn from the mode's pool, each measured by a listener
// made for this match, with a row in the HUD, the pause popup and the pre-match panel. In a race
// or a derby a reached target is booked into the match's rewards; in free ride it waits to be
// collected from the pause popup, is paid at once and makes way for a new one.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "state/BonusTargetInfo.h"

class BonusTargetItem;
class Listener;

class BonusTargetManager : public dm::Component {
 public:
  static dm::Ref<BonusTargetManager> Instance;

  // Aligned lists: target i is measured by listener i and shown by the rows i (a missing row or
  // a listener whose template is missing reads as empty).
  std::vector<dm::Ref<Listener>> currentListeners;
  std::vector<BonusTargetInfo> currentTargets;
  std::vector<dm::Ref<BonusTargetItem>> hudBonusTargetItems;
  std::vector<dm::Ref<BonusTargetItem>> startBonusTargetItems;
  std::vector<dm::Ref<BonusTargetItem>> pauseBonusTargetItems;
  dm::Ref<BonusTargetItem> collectAllX2;
  std::vector<int> randomIndexes;  // pool indexes of the current targets
  int mode = 0;                    // Race 0, Freeride 1, Derby 2
  int stage = 0, race = 0;
  int newIndex = -1;

  // Draws the match's targets and builds their listeners and rows (the pre-match panel's first
  // frame).
  void InitNew();
  // Handler of every listener's new value.
  void CheckTarget(Listener* listener, float val);
  // Free ride: collects the waiting target of a pause row and puts a new one in its place.
  void Collect(BonusTargetItem* item);
  void TryCollectX2ByAds();
  void TryToCollectAllX2() { TryCollectX2ByAds(); }
  void AdsWatched() { CollectAllX2(); }
  // Every waiting target paid twice, each then collected and replaced.
  void CollectAllX2();
  // Pays each reached target once into the saved race record.
  void CollectRewards();
  int GetRewardCash(int index) const;
  float GetRewardExp(int index) const;
  // Pays a target's rewards into the record at once; returns the coins.
  int GiveReward(int index);
  // Books a target's rewards into the match's rewards; returns the coins.
  int ShowReward(int index);
  void TargetDone(int index);
  void TargetToCollect(int index);
  void UpdateBtnCollectAllX2();
  // Draws a free-ride target that is not among the current ones; -1 when there is none.
  int CreateRandomTargetIndex();
  void CreateListeners();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The pool the match draws from (free ride's for races and free ride, the derby's for derby).
  const std::vector<BonusTargetInfo>& Pool() const;
  // Instantiates target's listener as a child; empty when its template is missing.
  dm::Ref<Listener> MakeListener(const BonusTargetInfo& target);
  void AddHudRow(const BonusTargetInfo& target);
  void AddPauseRow(const BonusTargetInfo& target);
  size_t AlignedCount() const;
  dm::EventToken token_ = 0;
};
