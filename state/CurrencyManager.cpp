/*
 * Holds the live coin balance and copies it into the player record on each change made through its
 * methods. The record is read just once, when the balance is first taken; after that, coins leads
 * and the record follows. Spending, resetting and the video reward all pass through AddCoins,
 * which clamps, stores and then notifies.
 */
#include "state/CurrencyManager.h"

#include <algorithm>
#include <limits>

#include "state/AdsManager.h"
#include "state/GameData.h"
#include "state/GameHooks.h"
#include "state/SessionData.h"

dm::Ref<CurrencyManager> CurrencyManager::instance_;
const bool CurrencyManager::engineResetRegistered_ =
    (dm::RegisterEngineReset([] { instance_.reset(); }), true);

CurrencyManager* CurrencyManager::Instance() {
  if (!instance_) {
    dm::GameObject* go = dm::CreateObject("CurrencyManager");
    dm::MakePersistent(go);
    auto* wallet = go->AddComponent<CurrencyManager>();
    // Inside a scene's build OnCreate waits for the build to end; the wallet is wanted now.
    instance_ = wallet;
    wallet->TakeBalance();
  }
  return instance_.get();
}

bool CurrencyManager::Exists() {
  return static_cast<bool>(instance_);
}

void CurrencyManager::TakeBalance() {
  // OnCreate may run after Instance() has already taken the balance; the flag stops a second read
  // from overwriting coins.
  if (balanceTaken_) return;
  balanceTaken_ = true;
  coins = GameData::Money();
}

void CurrencyManager::OnCreate() {
  instance_ = this;
  TakeBalance();
}

void CurrencyManager::OnDestroy() {
  // A wallet that is no longer the current one must not clear its successor.
  if (instance_.get() == this) instance_.reset();
}

void CurrencyManager::AddCoins(int val) {
  int64_t sum = int64_t(coins) + val;
  coins = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
  SaveCurrency();
  if (val > 0) OnCoinsChanged.Invoke(coins);
}

void CurrencyManager::SpendCoins(int val) {
  // Negating the smallest int would overflow; nobody holds that many coins anyway.
  AddCoins(val == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -val);
  // AddCoins stays silent on a negative amount, so the event is raised here: spending 30 of 100
  // stores 70, then announces 70. Nothing checks that the balance suffices; call CheckCoins or
  // CanBuy first.
  if (val > 0) OnCoinsChanged.Invoke(coins);
}

bool CurrencyManager::CheckCoins(int val) {
  if (coins >= val) return true;
  if (GameHooks::openFailurePopup) GameHooks::openFailurePopup("not_enough");
  return false;
}

void CurrencyManager::ResetCoins() {
  // Through a spend of the last coin, so the counters hear 0 whatever the balance was.
  coins = 1;
  SpendCoins(1);
}

void CurrencyManager::SaveCurrency() {
  GameData::SetMoney(coins);
  // During a match just the record in memory changes; an unset hook counts as no match.
  bool inMatch = GameHooks::isMatchRunning && GameHooks::isMatchRunning();
  if (!inMatch) GameData::Save();
}

void CurrencyManager::AdsX2Reward() {
  dm::Ref<CurrencyManager> self(this);
  AdsManager::ShowRewarded(
      [self] {
        if (self) self->GiveX2Reward();
      },
      AdsManager::FinishScreenX2);
}

void CurrencyManager::GiveX2Reward() {
  SessionData* s = SessionData::Instance();
  // Rewards of 500, 120, 80 and 0 pay 700; a negative total pays nothing.
  int64_t total = int64_t(s->currentCoinReward) + s->expAir + s->expDrift + s->expCrush;
  int amount = static_cast<int>(std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max()));
  AddCoins(amount);
  if (GameHooks::showDoubledReward) GameHooks::showDoubledReward(amount);
  // AddCoins skips the store during a match, so the reward is saved explicitly.
  GameData::Save();
}
