// The race record of one car in one race: gates passed, laps, finish, race clock and respawn
// point; for offline bots also the two ten-second reset rules.
#pragma once

#include "platform/engine.h"

class CarHealth;

class CarInfo : public dm::Component {
 public:
  bool isMainPlayer = false;
  // Gates are held by their objects: a record never outlives them unnoticed.
  dm::Ref<dm::GameObject> prevPoint;
  dm::Ref<dm::GameObject> currentPoint;
  dm::Ref<dm::GameObject> nextPoint;
  int checkPointsPassed = 0;
  int lapsPassed = 0;
  bool isRaceStarted = false;
  float timerSinceStartRace = 0;
  dm::Ref<dm::GameObject> respawnTransform;
  dm::Ref<CarHealth> carHealth;
  float stuckTimer = 0;
  dm::Vec3 oldPos;
  float resetTimer = 0;
  float minDistance = 1e8f;
  bool wasNotif = false;

  bool isFinished() const { return isFinished_; }
  // Setting it runs the finish (CheckFinishRace), once, on the change to finished.
  void SetFinished(bool finished);
  // Squared distance from the car to nextPoint.
  float distanceToNextPoint() const;

  void HardResetPosition();
  void CheckStuck();
  void ResetMinDistance();
  void ResetStuckTimer();
  void CheckFinishRace();

  void OnStart() override;
  void OnUpdate() override;

 private:
  dm::Routine HideCar();
  bool isFinished_ = false;
};
