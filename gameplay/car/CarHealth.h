// Health, damage, wreck and repair of one car. All damage goes through DamageCar: contacts
// through the damage component's event, hazards directly. A wreck is game over for the player,
// kill bookkeeping for the others, and a detonation that throws the car apart; a wrecked car
// stays wrecked (a respawn makes a new car).
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

class CarDeadVFX;
class CarHealthBar;
class CarNetwork;

class CarHealth : public dm::Component {
 public:
  float CarHp() const { return carHp_; }
  // Stores a value of 0 or more and refreshes the bar over the car; a negative value (or one
  // that is not a number) stores 0 without a refresh.
  void SetCarHp(float v);

  bool isImmuneDamage = false;
  float time = 0;      // real seconds since the last accepted hit
  float timer = 0.5f;  // immunity after a hit, real seconds
  dm::Ref<CarHealthBar> CarHealthSlider;
  dm::Ref<dm::GameObject> BotCanvas;
  float originalCarHP = 49.99f;
  bool isEnableWreck = true;
  bool isWrecked = false;
  dm::Ref<CarNetwork> carNetworkView;
  std::string lastPlayerTouch;
  dm::Ref<dm::VehicleController> carControllerV3;
  std::string tmpNickName;
  dm::Ref<CarDeadVFX> carDeadVFX;
  dm::Ref<dm::VehicleController> lastVehicleTouch;
  float touchTime = 0;  // game seconds before the attacker is forgotten
  dm::Ref<dm::ui::Indicator> hudElement;

  static constexpr float radius = 15;
  static constexpr float power = 200;

  // Every accepted hit: health lost, the car hit, the attacker (or none).
  static dm::Event<float, dm::VehicleController*, dm::VehicleController*> OnDamageTaken;
  // A car was wrecked whose last attacker is the player's car.
  static dm::Event<> OnWrecked;

  // The player drives it: not an AI driver's car, or the scene's player vehicle even while the
  // autopilot of a headless run drives it.
  static bool IsPlayerCar(const dm::VehicleController* car);

  bool IsPlayer() const { return isPlayer_; }
  void DamageCar(float damage, dm::VehicleController* enemy);
  void WreckCar();
  void RepairCar();
  void RPCWreck(const std::string& carName, const std::string& who);
  void RPCRepair(const std::string& carName);
  void UpdateLeadermark();
  void UpdateUI();
  void UpdateCarHealthSlider();
  float GetHPPercent() const;
  bool IsCarWrecked() const { return isWrecked; }
  void HealCar(float amount);

  void OnStart() override;
  void OnUpdate() override;
  void OnCollisionEnter(const dm::Collision& c) override;
  void OnDestroy() override;

 private:
  // Offline derby: the wrecked car's record, and the kill for its last attacker's record.
  void CreditDerbyKill();
  dm::Routine ShowBotDeath();
  void Detonation();
  void EjectDriver();
  void CreatePlate();
  bool Online() const;
  // The player's car, and online this client's own one.
  bool IsOwnPlayer() const;
  bool IsOwnNetworked() const;
  float carHp_ = 49.99f;
  bool isPlayer_ = false;
  // Set as a wreck begins: whatever the wreck sets off cannot start it again.
  bool wrecking_ = false;
  dm::EventToken damageToken_ = 0;
  dm::Ref<dm::VehicleDamage> damage_;
};
