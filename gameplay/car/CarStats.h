// The stats from upgrades and the customisation applied to one car.
#pragma once

#include "platform/engine.h"
#include "platform/vehicle.h"
#include "state/CarInfo.h"
#include "state/SavedValues.h"

class CarHealth;

class CarStats : public dm::Component {
 public:
  Quorvel::CarInfo myInfo;
  SavedValues::CarInfo carData;
  float EngineValue = 200, NitroValue = 150, BrakeValue = 30, DurabilityValue = 50;
  float OriginalEngineValue = 200, OriginalNitroValue = 150, OriginalBrakeValue = 30,
        OriginalDurabilityValue = 50;
  int CurrentRimsId = 0;
  int CurrentSkinId = 0;
  float SuspensionDistance = 0.15f;
  float Camber = 0;
  dm::Ref<dm::VehicleController> carControllerV3;
  dm::Ref<CarHealth> carHealth;

  void GetStats();
  void SetSpecs();
  void SetCustomization();
  void SetStats();
  void SetRims(int id);
  void SetSuspension(float val);
  void SetCamber(float val);
  void SetSkin(int id);

  void OnCreate() override;
};
