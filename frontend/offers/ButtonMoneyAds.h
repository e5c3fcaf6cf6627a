// The free-coins offer: coins for a rewarded video, then the tile locks itself for half an
// hour of game time (not stored: a new menu scene offers it again).
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class OfferItem;

class ButtonMoneyAds : public dm::Component {
 public:
  int reward = 0;
  dm::Ref<dm::ui::Label> rewardTxt;
  dm::Ref<dm::GameObject> locker;
  dm::Ref<dm::GameObject> btn;
  dm::Ref<dm::GameObject> lockedIc;
  dm::Ref<OfferItem> oi;
  float timer = 0;
  float timerMax = 1800;
  float updateTime = 0;
  bool isEnabled = true;

  void TryToShowMoneyAds() { AdsNoMoney(); }
  void AdsNoMoney();
  void GiveNoMoney();
  void LockMe();

  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;
};
