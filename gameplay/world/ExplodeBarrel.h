// An explosive barrel: the first car to hit it sets it off. The blast hurts every car within
// 5 m by 15 and throws it; the barrel's wreck goes 3 s later.
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/physics.h"

class ExplodeBarrel : public dm::Component {
 public:
  // Kept for the authors; the blast's own numbers are fixed.
  float radius = 5, power = 3;
  float crashReward = 10;
  dm::Ref<dm::GameObject> Barrel;           // the intact barrel
  dm::Ref<dm::GameObject> ExplosionEffect;  // shown when it goes off
  dm::Ref<dm::Rigidbody> rb;
  dm::Ref<dm::Collider> _collider;

  static constexpr float kBlastRadius = 5;
  static constexpr float kPushForce = 3;
  static constexpr float kPushUpwards = 3;
  static constexpr float kRemoveAfter = 3;  // game seconds
  // Colliders of this name sense things for their car and are not part of it.
  static constexpr const char* kDetectorName = "Detector";

  // Raised, with the barrel, when its detonation hurts the player's car. A detonation reaches
  // every collider of the car inside the blast, so one barrel may raise it several times; the
  // barrel listeners count each barrel once.
  static dm::Event<ExplodeBarrel*> OnBarrelExploded;

  bool exploded() const { return exploded_; }
  void Detonate();

  void OnCreate() override;
  void OnCollisionEnter(const dm::Collision& c) override;

 private:
  // Set as the detonation begins: further contacts in the same step, or in the steps before the
  // body is gone, find the barrel spent.
  bool exploded_ = false;
};
