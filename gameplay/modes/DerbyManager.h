// The derby manager: the demolition arena's state machine.
#pragma once

#include "platform/engine.h"

class CarHealth;

class DerbyManager : public dm::Component {
 public:
  static dm::Ref<DerbyManager> Instance;
  bool isReady = false;
  // Seconds the player's car may go without touching another car (the idle death).
  float lastCollisionTime = 60;
  virtual void StartCountDown();
  void SpawnPlayerOnline();
  // The end of the derby for the player: won or lost.
  void GameOver(bool isWin);
  // A wrecked car leaves the fight.
  void KillThis(CarHealth* car);
  // Classic derby: the player wins when every other car is wrecked.
  void CheckWin();
  void OnCreate() override;
};
