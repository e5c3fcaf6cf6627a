// One day of the daily-rewards calendar: coins (which a video can double) or a car.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class DailyRewardPopup;

class DailyRewardItem : public dm::Component {
 public:
  dm::Ref<DailyRewardPopup> thePopup;
  dm::Ref<dm::GameObject> frameActive;
  dm::Ref<dm::GameObject> frameFuture;
  int DayNum = 1;
  dm::Ref<dm::ui::Label> DayNumText;
  bool CanBeCollectedX2 = true;  // false: a car day
  int MoneyRewardValue = 0;
  dm::Ref<dm::ui::Label> MoneyRewardValueText;
  dm::Ref<dm::GameObject> RewardIcon;
  std::string CarRewardValue;
  dm::Ref<dm::GameObject> CollectedFrame;

  void Initialize(int currentDay, bool timeExpired, DailyRewardPopup* myPopup);
  void Refresh(int currentDay, bool timeExpired);
  void Reset();
  void SetCollectedState();
  void CollectReward();
  void CollectX2();
  void CompleteMethod();
  void SendNotif();
  // A car day whose car the player can still be given; a car day whose car is already owned
  // (or that names no catalogue car) pays its coins instead.
  bool GivesCar() const;
  bool PaysCoins() const { return !GivesCar(); }

 private:
  void Advance();
};
