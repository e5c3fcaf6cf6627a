// What the game adds to the vehicle kit's damage component: the impulse rule of a contact, the
// damage event, the camera shake of the player's car, the hazard lights after a hard hit, the
// paint scratches and the loose wheels of a wreck. One per car, beside its VehicleDamage,
// plugged into the kit's contact and repair hand-offs.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle.h"

class PaintScratches;

class VehicleDamageMembers : public dm::Component {
 public:
  // The members of this damage component (added, and plugged in, on first use; a car that has
  // had its first frame is initialised at once).
  static VehicleDamageMembers* Of(dm::VehicleDamage* damage);

  dm::Ref<PaintScratches> paintScript;
  // The loose wheel copies a detonation left in the world (gone 3 s later).
  std::vector<dm::Ref<dm::GameObject>> clonedWheels;
  // Every damaging contact: the impulse, the attacking car or none.
  dm::Event<float, dm::VehicleController*> OnDamageTaken;
  // Impulse gathered towards the next scratch.
  float additiveImpulse = 0;

  // imp = |impulse| / 10000, x the other body's mass / 1000 when it has one; 0 below the kit's
  // minimum, at most 10; x the attacker's damage power-up.
  static float ContactImpulse(const dm::Collision& c, float minimumCollisionImpulse);
  // The kit's hand-off of a contact: the damage the kit then spreads over parts and lights.
  float OnCollision(const dm::Collision& c);
  // The car's first frame: the controller, the bots' random start towards a scratch, the
  // scratch layer and the layers that damage the car.
  void Initialize(dm::VehicleController* controller);
  void ScratchCollisionDetect(const dm::Collision& c);
  void RepairScratches();
  // Knocks the wheel off: the kit leaves a loose copy in the world, which goes 3 s later.
  void DetachWheel(dm::WheelCollider* wheel);

  dm::VehicleDamage* damage() const { return damage_.get(); }
  dm::VehicleController* controller() const { return controller_.get(); }

  void OnCreate() override;
  void OnStart() override;

 private:
  dm::Ref<dm::VehicleDamage> damage_;
  dm::Ref<dm::VehicleController> controller_;
  bool initialized_ = false;
};
