#include "gameplay/car/CarStats.h"

#include <cmath>

#include "gameplay/car/CarHealth.h"
#include "gameplay/car/CarNetwork.h"
#include "gameplay/car/PaintScratches.h"
#include "gameplay/modes/GameModManager.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SessionData.h"

using namespace dm;

void CarStats::OnCreate() {
  carControllerV3 = GetComponent<VehicleController>();
  // A copy of the shared body material for this car alone, so one car's skin never shows on
  // another made from the same template; every slot of the car that held the shared one takes it.
  Material* shared = bodyMaterial.get();
  if (!shared) return;
  skinnableMaterial = shared->Copy(CreateObject("SkinnableMaterial", transform()));
  for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>(true)) {
    std::vector<Ref<Material>> slots = r->sharedMaterials();
    bool changed = false;
    for (Ref<Material>& slot : slots)
      if (slot.get() == shared) {
        slot = skinnableMaterial;
        changed = true;
      }
    if (changed) r->SetSharedMaterials(std::move(slots));
  }
}

bool CarStats::Online() const {
  return SessionData::Exists() && SessionData::Instance()->MultiplayerMode;
}

void CarStats::OnStart() {
  CarNetwork* net = GetComponent<CarNetwork>();
  const bool online = Online();
  const bool own = online && net && net->IsMine();
  carHealth = GetComponent<CarHealth>();
  // A template loaded by its path alone (not through the catalogue) knows no entry: it drives on
  // its sheet's numbers and look rather than on stats of no car.
  if (!HasEntry()) return;
  if (SavedValues::CarInfo* saved = GameData::GetCar(myInfo.prefsName)) carData = *saved;
  OriginalEngineValue = myInfo.stats.OriginalEngineValue;
  OriginalNitroValue = myInfo.stats.OriginalNitroValue;
  OriginalBrakeValue = myInfo.stats.OriginalBrakeValue;
  OriginalDurabilityValue = myInfo.stats.OriginalDurabilityValue;
  VehicleController* car = carControllerV3.get();
  if ((!online && CarHealth::IsPlayerCar(car)) || own) {
    GetStats();
    SetSpecs();
    SetCustomization();
    return;
  }
  if (online) {
    // Their health and its maximum come with the car's network synchronisation.
    SetCustomization();
    return;
  }
  // An offline bot: its template's torque boosted, the catalogue's nitro and a little less
  // health, and a random look.
  EngineValue = OriginalEngineValue;
  NitroValue = OriginalNitroValue;
  BrakeValue = OriginalBrakeValue;
  DurabilityValue = OriginalDurabilityValue;
  if (car) {
    car->maxspeed = 500;
    car->maxEngineTorque *= GameConstants::BotBoost;
    car->brakeTorque *= GameConstants::BotBoost;
    car->NoS = car->NoSFull = NitroValue;
  }
  if (CarHealth* h = carHealth.get()) {
    h->originalCarHP = DurabilityValue * 0.9f;
    h->SetCarHp(h->originalCarHP);
  }
  int wheelSets = static_cast<int>(VehicleSettings::Instance().wheels.size());
  if (wheelSets > 0) SetRims(Random::Range(0, wheelSets));
  float r = Random::Range(0.3f, 0.7f);
  SetSuspension(r);
  if (!myInfo.skins.empty()) SetSkin(Random::Range(0, static_cast<int>(myInfo.skins.size())));
}

void CarStats::GetStats() {
  auto level = [](int32_t saved) {
    return 1 + GameConstants::UpgradeStepValue * static_cast<float>(saved);
  };
  EngineValue = OriginalEngineValue * level(carData.EngineSaved);
  NitroValue = OriginalNitroValue * level(carData.NitroSaved);
  BrakeValue = OriginalBrakeValue * level(carData.BrakeSaved);
  DurabilityValue = OriginalDurabilityValue * level(carData.DurabilitySaved);
  SuspensionDistance = carData.Suspension;
  Camber = carData.Camber * 15;
  CurrentRimsId = carData.RimNum;
  CurrentSkinId = carData.SkinNum;
}

void CarStats::SetSpecs() {
  if (VehicleController* car = carControllerV3.get()) {
    car->maxspeed = 500;
    car->maxEngineTorque = EngineValue;
    car->brakeTorque = BrakeValue;
    car->NoS = car->NoSFull = NitroValue;
  }
  if (CarHealth* h = carHealth ? carHealth.get() : GetComponent<CarHealth>()) {
    h->originalCarHP = DurabilityValue;
    h->SetCarHp(DurabilityValue);
  }
}

void CarStats::SetCustomization() {
  CarNetwork* net = GetComponent<CarNetwork>();
  if (!Online() || !net) {
    SetSuspension(SuspensionDistance);
    SetCamber(Camber);
    SetRims(CurrentRimsId);
    SetSkin(CurrentSkinId);
    return;
  }
  // Every networked car, the own one too, shows what its owner published.
  SetSuspension(net->OwnerFloat("Suspension", SuspensionDistance));
  SetCamber(net->OwnerFloat("Camber", Camber / 15) * 15);
  SetRims(net->OwnerInt("CarWheels", CurrentRimsId));
  SetSkin(net->OwnerInt("SkinID", CurrentSkinId));
}

void CarStats::SetStats() {
  SetSpecs();
  SetCustomization();
}

void CarStats::SetRims(int id) {
  // Indices come from other players online: one the kit does not have changes nothing.
  if (id < 0 || id >= static_cast<int>(VehicleSettings::Instance().wheels.size())) return;
  if (VehicleController* car = carControllerV3.get()) VehicleCustomization::ChangeWheels(car, id);
}

void CarStats::SetSuspension(float val) {
  if (!std::isfinite(val)) return;
  VehicleController* car = carControllerV3.get();
  VehicleCustomization::SetFrontSuspensionsDistances(car, val * 0.2f + 0.1f);
  VehicleCustomization::SetRearSuspensionsDistances(car, val * 0.2f + 0.1f);
}

void CarStats::SetCamber(float val) {
  if (!std::isfinite(val)) return;
  VehicleController* car = carControllerV3.get();
  VehicleCustomization::SetFrontCambers(car, val);
  VehicleCustomization::SetRearCambers(car, val);
}

void CarStats::SetSkin(int id) {
  // A skin the entry does not have (one from another player online) leaves the paint as it is.
  Material* mat = skinnableMaterial.get();
  if (mat && id >= 0 && id < static_cast<int>(myInfo.skins.size())) {
    auto skin = std::make_shared<Texture2D>();
    skin->name = myInfo.skins[static_cast<size_t>(id)];
    mat->SetTexture("_BaseColor", skin);
    appliedSkin_ = id;
  }
  // Inside a match the paint layer is prepared once, with the skin under it.
  if (GameModManager::Instance && !scratchesPrepared_)
    if (PaintScratches* paint = GetComponentInChildren<PaintScratches>(true)) {
      scratchesPrepared_ = true;
      paint->Init();
    }
}
