// Health, damage, wreck and repair of one car. All damage goes through DamageCar.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/vehicle.h"

class CarHealthBar;

class CarHealth : public dm::Component {
 public:
  float CarHp() const { return carHp_; }
  // Stores a value of 0 or more and refreshes the bar; a negative value stores 0 only.
  void SetCarHp(float v);

  bool isImmuneDamage = false;
  float time = 0;
  float timer = 0.5f;
  dm::Ref<CarHealthBar> CarHealthSlider;
  dm::Ref<dm::GameObject> BotCanvas;
  float originalCarHP = 49.99f;
  bool isEnableWreck = true;
  bool isWrecked = false;
  std::string lastPlayerTouch;
  dm::Ref<dm::VehicleController> carControllerV3;
  std::string tmpNickName;
  dm::Ref<dm::VehicleController> lastVehicleTouch;
  float touchTime = 0;

  static constexpr float radius = 15;
  static constexpr float power = 200;

  // Every accepted hit: health lost, the car hit, the attacker (or none).
  static dm::Event<float, dm::VehicleController*, dm::VehicleController*> OnDamageTaken;
  // A car was wrecked whose last attacker is the player's car.
  static dm::Event<> OnWrecked;

  bool IsPlayer() const { return isPlayer_; }
  void DamageCar(float damage, dm::VehicleController* enemy);
  void WreckCar();
  void RepairCar();
  void RPCWreck(const std::string& carName, const std::string& who);
  void RPCRepair(const std::string& carName);
  void UpdateLeadermark();
  void UpdateUI();
  float GetHPPercent() const;
  bool IsCarWrecked() const { return isWrecked; }
  void HealCar(float amount);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  dm::Routine ShowBotDeath();
  float carHp_ = 49.99f;
  bool isPlayer_ = false;
};
