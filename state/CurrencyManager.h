// The coin wallet: mirrors the balance into the player record, stores the record after each
// change outside a match, and raises OnCoinsChanged for the coin counters. One component on a
// persistent object named "CurrencyManager", created on first use.
#pragma once

#include <cstdint>

#include "platform/engine.h"

class CurrencyManager : public dm::Component {
 public:
  static CurrencyManager* Instance();
  static bool Exists();

  dm::Event<int> OnCoinsChanged;
  int32_t coins = 0;

  // Adds val (may be negative; the balance saturates at the int range), mirrors and stores
  // it, raises OnCoinsChanged(coins) when val > 0.
  void AddCoins(int val);
  void SpendCoins(int val);
  bool CanBuy(int price) const { return coins >= price; }
  // False, and the failure popup "not_enough", when the balance is short.
  bool CheckCoins(int val);
  void ResetCoins();
  void SaveCurrency();
  // The result screen's double-reward button: a rewarded video pays GiveX2Reward.
  void AdsX2Reward();
  void GiveX2Reward();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void TakeBalance();
  bool balanceTaken_ = false;
  static dm::Ref<CurrencyManager> instance_;
  // A new engine starts without the last run's wallet.
  static const bool engineResetRegistered_;
};
