// Runs a demolition derby in an arena: the map's derby settings, the player's car and the bots
// at their spawn points, the countdown, the start of play, every car's derby record, the enemy
// counter, the idle-death timer of the player's car, kills (classic: the last bot wrecked wins;
// deathmatch: every wrecked bot is replaced at once), and the one end of the match. The online
// derby manager overrides the eight virtual steps; the base versions are the offline derby.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/vehicle.h"

class CarHealth;
class DerbyInfo;
class DerbySettings;
class MatchHud;

class DerbyManager : public dm::Component {
 public:
  // The running derby manager (the online one too).
  static dm::Ref<DerbyManager> Instance;

  dm::Ref<DerbySettings> currentSettings;
  std::vector<dm::Ref<DerbyInfo>> _derbyInfos;
  dm::Ref<DerbyInfo> _playerCarInfo;
  bool countingToStart = false;
  float countingTimer = 0;
  // Seconds left before the player's car is wrecked for hitting nobody; 9999 is "off".
  float lastCollisionTime = 9999;
  int botCount = 99;
  bool isReady = false;
  int64_t lastFrame = 0;
  dm::Ref<MatchHud> gui;
  bool isStarted = false;
  int oldPos = -1, newPos = 0;
  float oldCounting = -1;
  int stars = 0;
  bool gameOverShowed = false;

  // Raised once per match, at the end of a won derby, with the player's health fraction.
  static dm::Event<float> OnDerbyWin;

  // The eight steps the online derby manager overrides.
  virtual void CheckReady();
  virtual void StartDerbyClassicOnline();
  virtual void WaitPreparing();
  virtual void PrepareDerby();
  virtual void StartCountDown();
  virtual void UpdateDerbyInfos();
  virtual void AddDerbyInfos();
  virtual void BrakeInputOnStart();

  void SpawnPlayerOnline();
  // A bot car was wrecked.
  void KillThis(CarHealth* car);
  // Ends the match, once.
  void GameOver(bool isWin);
  // Classic: the match is won once every other car is wrecked.
  void CheckWin();
  void AddDerbyInfo(dm::VehicleController* car);
  dm::VehicleAiController* SpawnNewBot();
  int GetCurrentPosition(const DerbyInfo* record) const;
  void StartDerby();
  void LastCollisionTimer();
  void UpdateUI();

  bool Deathmatch() const;
  // The coins the player's kills have paid in this match (the match rewards hold them too).
  int killCoinsPaid = 0;

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 protected:
  void CountdownTimer();
  // Drops the record of a car leaving the scene (and any record already gone); whether one went.
  bool ForgetRecordOf(dm::GameObject* car);
  // Gives a bot the derby's chase driving.
  static void SetChase(dm::VehicleAiController* ai);

 private:
  dm::EventToken spawnedToken_ = 0, aiSpawnedToken_ = 0, destroyedToken_ = 0,
                 aiDestroyedToken_ = 0;
};
