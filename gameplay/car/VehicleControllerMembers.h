// What the game adds to the vehicle kit's car controller: the automatic flip reset, the manual
// reset with its history of safe positions and its cooldown, the angular fix after a reset, the
// airborne flag, the nitro top-up, the drag and downforce of the physics step and the repair
// request. One per car, beside its VehicleController, plugged into the controller's hooks.
#pragma once

#include "platform/engine.h"
#include "platform/vehicle.h"

class CarInfo;

class VehicleControllerMembers : public dm::Component {
 public:
  // The members of this car (added, and plugged in, on first use).
  static VehicleControllerMembers* Of(dm::VehicleController* car);

  // The automatic flip reset, every frame.
  void CheckReset();
  // The manual reset: back to the record's respawn point, or without one to a point of the
  // car's recent track (the derby spawn point in derby).
  void CheckReset(CarInfo* record);
  void StartManualResetCooldown();
  void PublicFixRigidAngular();
  void TryAddPos();
  dm::Vec3 TryGetPos();
  void CheckAirtime();
  void AddNoS(float amount);
  void Repair();
  // Drag and downforce at the end of each physics step.
  void DynamicDragStep();
  // A contact of the car's body: never airborne while touching anything.
  void OnBodyContact();

  dm::VehicleController* car() const { return car_.get(); }

  void OnCreate() override;

  // The body's angular drag when the car was made; a reset gives it back once the car is on
  // its wheels again.
  float normalAngularDrag = 0.05f;

 private:
  dm::Routine ManualResetCooldown();
  dm::Routine FixRigidAngular();
  void RaiseDragForReset();
  bool IsDerby() const;
  dm::Ref<dm::VehicleController> car_;
  bool restoreAngularDrag_ = false;
};

namespace VehicleSceneManagerMembers {
// Makes the car the player's vehicle and points the kit camera at it; nothing else changes.
void RegisterPlayerSimple(dm::VehicleController* car);
}  // namespace VehicleSceneManagerMembers
