// The online race manager: the race manager with the waiting, readiness, start, grid and
// countdown steps of a room. There are no bots; each client spawns only its own car, and the
// master client starts the race for everyone once the room is full and every car is ready.
#pragma once

#include <vector>

#include "gameplay/modes/RaceManager.h"
#include "platform/network.h"

class RaceManagerOnline : public RaceManager {
 public:
  // Every network view on this client, refreshed by each step that walks it.
  std::vector<dm::Ref<dm::NetworkView>> views;
  // The views among them that carry a car's synchronisation (the master's start rule).
  std::vector<dm::Ref<dm::NetworkView>> carViews;

  void WaitPreparing() override;
  void CheckReady() override;
  void StartRaceOnline() override;
  void UpdatePosInfo() override;
  void PrepareRace() override;
  void StartCountDown() override;
  void AddCarInfos() override;
  void BrakeInputOnStart() override;

 private:
  void RefreshViews();
};
