// The offline free ride: the player's car dropped at a random spot of the chosen zone, play from
// the first frame, and the map's coins, each paying once and staying collected in the player
// record over later visits. A marker floats over the nearest coin still on the map.
#pragma once

#include <vector>

#include "platform/engine.h"

class Coin;
class FreemodeSettings;
class MatchHud;

class FreemodeManager : public dm::Component {
 public:
  static dm::Ref<FreemodeManager> Instance;

  dm::Ref<FreemodeSettings> currentSettings;
  // Every coin of the map in hierarchy order (a coin's place is its number); a collected one
  // reads as empty.
  std::vector<dm::Ref<Coin>> coins;
  // Coins collected on this map so far, over all visits.
  int coinsCollected = 0;
  std::vector<dm::Ref<dm::GameObject>> biomPoints;
  // The marker over the nearest coin.
  dm::Ref<dm::GameObject> hudTransform;
  dm::Ref<MatchHud> gui;
  bool isStarted = false;

  // The saved record that keeps this map's coins.
  static constexpr int kSavedMode = 1;

  void CollectCoin(int coinNum);
  void StartFreemode();
  void InitCoins();
  void FindClosest();
  void UpdateUI();
  // Free ride plays from the first frame: every frame the game counts as started.
  virtual void WaitPreparing();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  // "collected" + separator + "all".
  std::string CoinsText(const char* separator) const;
};
