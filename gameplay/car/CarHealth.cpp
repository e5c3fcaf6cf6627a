#include "gameplay/car/CarHealth.h"

#include "gameplay/car/CarHealthBar.h"
#include "gameplay/car/PlayerHealthBar.h"
#include "gameplay/modes/CarInfo.h"
#include "gameplay/modes/GameModManager.h"
#include "gameplay/modes/MatchHud.h"
#include "state/GameData.h"

using namespace dm;

dm::Event<float, VehicleController*, VehicleController*> CarHealth::OnDamageTaken;
dm::Event<> CarHealth::OnWrecked;

namespace {
void ForgetListeners() {
  CarHealth::OnDamageTaken.Clear();
  CarHealth::OnWrecked.Clear();
}
// A new engine starts with nobody listening to the last run's cars.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetListeners), true);
}  // namespace

// The contact damage chain, the effects, the plates over the cars and the online wreck and
// repair come with the car's health and damage; this keeps health, wreck and repair.

void CarHealth::OnCreate() {
  carControllerV3 = GetComponent<VehicleController>();
}

void CarHealth::OnStart() {
  timer = 0.5f;
  carHp_ = originalCarHP;
  VehicleController* car = carControllerV3.get();
  isPlayer_ = car && !car->externalController;
  if (isPlayer_)
    tmpNickName = GameData::PlayerName();
  else if (isEnableWreck)
    if (GameModManager* gm = GameModManager::Instance.get()) tmpNickName = gm->GetName();
}

void CarHealth::OnUpdate() {
  if (!isImmuneDamage) return;
  time += Time::unscaledDeltaTime();
  if (time >= timer) isImmuneDamage = false;
}

void CarHealth::SetCarHp(float v) {
  if (v < 0) {
    carHp_ = 0;
    return;
  }
  carHp_ = v;
  if (CarHealthBar* bar = CarHealthSlider.get()) bar->UpdateSliderValue(carHp_ / originalCarHP);
}

void CarHealth::DamageCar(float damage, VehicleController* enemy) {
  if (isWrecked || damage <= 0) return;
  carHp_ = std::max(0.0f, carHp_ - damage);
  if (enemy) lastVehicleTouch = enemy;
  OnDamageTaken.Invoke(damage, carControllerV3.get(), enemy);
  UpdateUI();
  if (carHp_ <= 0 && isEnableWreck) WreckCar();
}

void CarHealth::WreckCar() {
  if (isWrecked) return;
  isWrecked = true;
  carHp_ = 0;
  if (auto* record = GetComponent<CarInfo>()) record->SetEnabled(false);
  VehicleController* car = carControllerV3.get();
  if (car) {
    car->KillEngine();
    car->canControl = false;
  }
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* player = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  if (player && lastVehicleTouch.get() == player && car != player) OnWrecked.Invoke();
  if (car && car == player)
    if (MatchHud* gui = MatchHud::Current.get()) gui->ShowGameOver(false, 0, 0);
  if (!isPlayer_) StartRoutine(ShowBotDeath());
}

void CarHealth::RepairCar() {
  carHp_ = originalCarHP;
  isWrecked = false;
  if (auto* record = GetComponent<CarInfo>()) record->SetEnabled(true);
  if (VehicleController* car = carControllerV3.get()) car->Repair();
  UpdateUI();
}

void CarHealth::RPCWreck(const std::string& carName, const std::string& /*who*/) {
  if (gameObject()->name == carName) WreckCar();
}

void CarHealth::RPCRepair(const std::string& carName) {
  if (gameObject()->name == carName) RepairCar();
}

void CarHealth::UpdateLeadermark() {}

void CarHealth::UpdateUI() {
  if (isPlayer_)
    if (PlayerHealthBar* hud = PlayerHealthBar::Current.get())
      hud->ShowCarHealth(carHp_, originalCarHP);
  if (CarHealthBar* bar = CarHealthSlider.get()) bar->UpdateSliderValue(carHp_ / originalCarHP);
}

float CarHealth::GetHPPercent() const {
  return originalCarHP > 0 ? carHp_ / originalCarHP * 100 : 0;
}

void CarHealth::HealCar(float /*amount*/) {
  Log::Info("TODO");
}

Routine CarHealth::ShowBotDeath() {
  co_return;
}
