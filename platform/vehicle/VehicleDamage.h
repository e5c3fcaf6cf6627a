// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <functional>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle/DamageReceiver.h"
#include "platform/vehicle/VehicleLight.h"
#include "platform/vehicle/WheelCollider.h"

namespace dm {

class VehicleDamage final : public Component {
 public:
  int damageFilter = Physics::kAllLayers;  // layers whose contacts damage the car
  float minimumCollisionImpulse = 1;       // the game's impulse rule reads these three
  float damageRadius = 0.5f;
  float partDamageMultiplier = 1, lightDamageMultiplier = 1;
  float partDamageDistance = 1;  // parts and lights this close to the mean contact take the hit
  bool repairNow = false;
  // What the damage reaches, held weakly: one that is gone is passed over.
  // Body parts (every DamageReceiver among the children that is not a light, inactive ones too),
  // found on creation unless the car listed them.
  std::vector<Ref<DamageReceiver>> parts;
  std::vector<Ref<VehicleLight>> lights;
  std::vector<Ref<WheelCollider>> wheels;
  std::vector<Ref<GameObject>> looseWheels;  // wheels knocked off, left in the world

  // The game's impulse rule (its damage event, camera shake and scratches go here too): returns
  // the damage the kit then spreads over parts and lights; 0 or less ends the contact's damage.
  // Without it the damage is |impulse| / 10000.
  std::function<float(const Collision&)> onCollision;
  // Runs first in each repair frame (paint scratches).
  std::function<void()> onRepair;

  // The contact hand-off: the game's rule, then the kit's own damage.
  void OnCollision(const Collision& c);
  // The kit's own damage: cancels a running repair; parts and lights within partDamageDistance
  // of `point` take damage × their multiplier (every part and light when `everywhere`).
  void ApplyDamage(Vec3 point, float damage, bool everywhere = false);
  // Switches the wheel off and leaves a loose copy with its own body and collider in the world
  // (listed in looseWheels); the repair puts the wheel back. Null when it was off already.
  GameObject* DetachWheel(WheelCollider* wheel);
  void OnUpdate() override;
  void OnCreate() override;
  int repairs() const { return repairs_; }

 private:
  int repairs_ = 0;
};

}  // namespace dm
