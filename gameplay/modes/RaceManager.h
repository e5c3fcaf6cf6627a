// Runs a race: the map's settings, the offline bots and the player's car, the grid, the
// countdown with its brake and launch phases, the start, every car's record at each gate, laps
// and places every frame, the race HUD, and at the player's finish the stars, the rewards, the
// best time and the hand-over to the results. The online race manager overrides the eight
// virtual steps; the base versions are the offline race.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/vehicle.h"

class CarInfo;
class CheckPointsContainer;
class MatchHud;
class RaceSettings;
class StartFinObject;

class RaceManager : public dm::Component {
 public:
  // The running race manager (the online one too).
  static RaceManager* instance();

  dm::Ref<RaceSettings> currentSettings;
  std::vector<dm::Ref<CarInfo>> _carInfos;
  dm::Ref<CheckPointsContainer> checkPointContainer;
  bool countingToStart = false;
  float countingTimer = 0;
  dm::Ref<StartFinObject> startFin;
  dm::Ref<CarInfo> _playerCarInfo;
  dm::Ref<dm::GameObject> navigationGO;
  int lapsToFinish = 1;
  bool sprintMode = false;
  std::vector<dm::Ref<dm::BrakeZone>> brakeZones;
  int64_t lastFrame = 0;
  dm::Ref<MatchHud> gui;
  bool isStarted = false;
  dm::Ref<dm::GameObject> oldParent;
  int oldPos = -1, newPos = 0;
  int oldLaps = -1, newLaps = 0;
  float oldCounting = 11;
  bool isReady = false;
  float minDistance = 9999999, curDistance = 0, oldDistance = 0;
  float wrongDirection_timer = 5, wrongDirection_time = 0;
  int stars = 0;

  static dm::Event<> OnLapLeader;
  static dm::Event<> OnFirst;
  static dm::Event<> OnRaceComplete;

  // The eight steps the online race manager overrides.
  virtual void WaitPreparing();
  virtual void CheckReady();
  virtual void StartRaceOnline();
  virtual void UpdatePosInfo();
  virtual void PrepareRace();
  virtual void StartCountDown();
  virtual void AddCarInfos();
  virtual void BrakeInputOnStart();

  void SpawnPlayerOnline();
  void ResetMinDistance();
  CarInfo* GetPlayerInfo() const;
  void CheatWin(int s);
  void AddCarInfo(dm::VehicleController* car);
  int GetCurrentPosition(const CarInfo* record) const;
  void CarInfoEnteredCheckpoint(CarInfo* record, dm::Transform* nextPoint);
  void PlayerCarFinishedRace(CarInfo* record);

  // The stars a race time earns against the session's time limits (one rule for the finish and
  // for stars counted from a saved best time).
  static int StarsForTime(float time, const std::vector<float>& timeReqs);
  // The stars of a saved best time (mode, stage, race) against the catalogue's limits, by the
  // same rule; the menu counts the same.
  static int SavedStars(int mode, int stage, int race);

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void OnDestroy() override;

 protected:
  // The start of play, once the countdown has fallen to 0.8 s.
  void StartPlay();
  void CountdownTimer();
  void UpdateHud();
  void CheckWrongDirection();
  void UpdateNextGateMarker();
  int GateCount() const;
  // The bots the grid waits for.
  int ExpectedBots() const;

 private:
  dm::EventToken destroyedToken_ = 0, aiDestroyedToken_ = 0;
  // The bots spawned offline (a failed spawn is not among them).
  int spawnedBots_ = 0;
  static dm::Ref<RaceManager> instance_;
  // A new engine starts with no race.
  static const bool engineResetRegistered_;
};
