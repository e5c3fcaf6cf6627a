// The online free ride: every player's own car in the room's zone, a 1 s countdown from the
// scene's first frame, then play without an end. One coin stands on the map at a time
// (CoinOnline, a room object the master client places at one of the map's coin spots and
// replaces when it is collected or runs out of life); each car's coins of this match are on its
// FreemodeInfo, and places are counted from them. Nothing is saved per map online.
#pragma once

#include <vector>

#include "gameplay/modes/OnlineFreeRide.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/vehicle.h"

class FreemodeInfo;
class FreemodeSettings;
class MatchHud;

class FreemodeManagerOnline : public OnlineFreeRide {
 public:
  static dm::Ref<FreemodeManagerOnline> Instance;

  dm::Ref<FreemodeSettings> currentSettings;
  // Coins the local player collected in this match.
  int32_t coinsCollected = 0;
  // The coin spots: the objects under the settings' coin container that carry a Coin.
  std::vector<dm::Ref<dm::GameObject>> coinsSpawnPositions;
  std::vector<dm::Ref<FreemodeInfo>> _freemodeInfos;
  dm::Ref<FreemodeInfo> _playerCarInfo;
  bool countingToStart = false;
  float countingTimer = 0;
  // The room's views as last walked.
  std::vector<dm::Ref<dm::NetworkView>> views;
  std::vector<dm::Ref<dm::GameObject>> biomPoints;
  dm::Ref<MatchHud> gui;
  bool isStarted = false;
  float oldCounting = -1;
  int32_t SpawnPosIndex = 0;

  void WaitPreparing();
  void PrepareFreemode();
  void StartCountDown();
  void AddFreemodeInfos();
  FreemodeInfo* AddFreemodeInfo(dm::VehicleController* car);
  void UpdateFreemodeInfos();
  void StartFreemode();
  // 1 + the other records with at least this record's score: tied cars share the lower place.
  int GetCurrentPosition(const FreemodeInfo* info) const;
  void SpawnPlayerOnline() override;
  void SpawnCoin(bool first);
  // The local player's car collected the coin.
  void CollectCoin();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void CarSpawned();
  void CarDestroyed(dm::VehicleController* car);
  void Countdown();
  void ShowCountdown();
  // The kit tells of a car while the car is being made, before the network has given it its
  // view: the records are brought up to date on the manager's next frame instead.
  bool infosPending_ = false;
};
