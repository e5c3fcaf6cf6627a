// The stats from the catalogue and the upgrades, and the customisation applied to one car: engine
// and brake torque, the nitro tank and the car's health, its wheel set, suspension, camber and
// paint skin. The player's car takes the saved record, another player's car online its owner's
// properties, an offline bot its catalogue values boosted and a random look. The garage's
// showroom car runs the same code.
#pragma once

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/vehicle.h"
#include "state/CarEntryHolder.h"
#include "state/CarInfo.h"
#include "state/SavedValues.h"

class CarHealth;

class CarStats : public CarEntryHolder {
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
  // The body material the template's renderers share, and this car's own copy of it, which
  // takes the skin.
  dm::Ref<dm::Material> bodyMaterial;
  dm::Ref<dm::Material> skinnableMaterial;

  // effective = base x (1 + 0.03 x saved level) for each stat; the look from the record.
  void GetStats();
  // The effective stats onto the controller and the health.
  void SetSpecs();
  // The look: the local values, or online the owner's properties.
  void SetCustomization();
  void SetStats();
  // A wheel set outside the kit's list is ignored.
  void SetRims(int id);
  // Front and rear suspension distance = val x 0.2 + 0.1; a value that is not a number is ignored.
  void SetSuspension(float val);
  // Front and rear camber in degrees; a value that is not a number is ignored.
  void SetCamber(float val);
  // Skin `id` of the entry into the car's own material ("_BaseColor"); a skin outside the entry's
  // list leaves the paint as it is.
  void SetSkin(int id);
  // The skin the paint shows now (-1 before any).
  int appliedSkin() const { return appliedSkin_; }

  void SetCatalogueEntry(const Quorvel::CarInfo& entry) override { myInfo = entry; }
  bool HasEntry() const { return !myInfo.prefabName.empty(); }

  void OnCreate() override;
  void OnStart() override;

 private:
  bool Online() const;
  int appliedSkin_ = -1;
  bool scratchesPrepared_ = false;
};
