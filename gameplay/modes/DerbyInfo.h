// A car's derby record: its kills, whether it is wrecked, its name in the notices, the leader
// mark over bots offline, and the stuck reset that puts a bot back at its start spot.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/vehicle.h"

class CarHealth;
class CarNetwork;
class DerbyManager;

class DerbyInfo : public dm::Component {
 public:
  int score = 0;
  bool isWrecked = false;
  dm::Ref<CarHealth> carHealth;
  dm::Ref<DerbyManager> derbyManager;
  std::string tmpNickName = "ENEMY CAR";
  // Online: the car's side of the room (its owner's id, name and kills).
  dm::Ref<CarNetwork> carSync;
  dm::Ref<dm::VehicleAiController> bot;
  dm::Vec3 resetPos;
  float stuckTimer = 0;
  dm::Vec3 oldPos;

  // This car killed another car (offline): a kill by the player's car pays at once.
  void AddScore();
  // A hit on any car: a bot that is hit is not stuck.
  void TakeDamage(float damage, dm::VehicleController* car, dm::VehicleController* enemy);
  void ResetStuckTimer() { stuckTimer = 0; }
  void CheckStuck();
  void HardResetPosition();

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  dm::EventToken damageToken_ = 0;
};
