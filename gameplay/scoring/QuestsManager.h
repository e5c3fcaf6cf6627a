// The player's three daily quests and the free-money timer. A quest is a listener taken from the
// catalogue's daily pool and kept as a child of this persistent manager, so it counts in the
// menu and in matches alike; progress, the collected flags and the renewal time live in the
// preference store, and every 14400 s of the device's clock a new random set replaces them. The
// free money becomes ready after 14400 s of real time in the game.
#pragma once

#include <chrono>
#include <vector>

#include "platform/engine.h"
#include "state/BonusTargetInfo.h"

class Listener;

class QuestsManager : public dm::Component {
 public:
  static dm::Ref<QuestsManager> Instance;

  bool dntDestroyOnLoad = true;
  // Aligned by quest slot.
  std::vector<dm::Ref<Listener>> currentListeners;
  std::vector<BonusTargetInfo> currentTargets;
  std::vector<bool> currentCollected;
  std::vector<int> randomIndexes;  // pool indexes of the current quests
  bool isReadyToCollectFreeMoney = false;
  float freeMoneyTimer = 14400;  // seconds until the free money is ready
  float timer = 0;               // seconds until the quests renew
  float saveTimer = 1;           // seconds until the free-money timer is stored again
  dm::WallClock::TimePoint currentTime;
  dm::WallClock::TimePoint endTimer;  // when the quests renew

  Listener* GetListener(int i) const;
  const BonusTargetInfo* GetTarget(int i) const;
  // The quests screen paid quest i: marked collected and stored.
  void CollectQuest(int i);
  void FreeMoneyCollected();
  void FreeMoneyActivated();
  void CreateListeners(bool isNew);
  void SaveQuest(int i);
  void LoadTimers();
  void NewTimers();
  void SaveTimers();
  // Handler of every listener's new value.
  void CheckTarget(Listener* listener, float val);
  void TargetDone(int index);
  // Pays quest index's rewards into the record; returns the coins.
  int GiveReward(int index);

  // The preference keys of quest slot i (0-based; the keys count from 1).
  static std::string TypeKey(int i);
  static std::string ProgressKey(int i);
  static std::string CollectedKey(int i);

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  dm::EventToken token_ = 0;
};
