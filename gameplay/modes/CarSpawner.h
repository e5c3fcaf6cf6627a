// Puts cars into a match: the player's car offline or over the network, the bots, respawns and
// teleports of the player's car, and the match's bot list. DriverSpawner places the driver
// figure in the garage and beside the car after a won match.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/vehicle.h"

class CarSpawner {
 public:
  // Every bot spawned in this match, in spawn order (emptied at each match start).
  static std::vector<dm::Ref<dm::VehicleAiController>> bot_list;
  // Where the player's car was last spawned.
  static dm::Ref<dm::GameObject> currentPlayerSpawnPoint;

  static dm::VehicleController* SpawnPlayerOffline(dm::Transform* spawnPoint);
  static dm::VehicleAiController* SpawnBot(dm::Transform* spawnPoint);
  static dm::VehicleController* SpawnPlayerOnline(dm::Transform* spawnPoint);
  static void RespawnPlayerOffline();
  static void RespawnPlayerOnline();
  static void TeleportPlayerToCurrentSP();
  static int GetMyOnlineIndex();
  static void ClearBots();
  static void HideAllBots();
  static dm::VehicleAiController* GetLastBot();
  static void HideAllPlayers();
};

class DriverSpawner {
 public:
  static dm::GameObject* SpawnDriver(dm::Transform* tr);
  static void SpawnDriverGameOver();
};
