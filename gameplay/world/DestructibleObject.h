// A breakable prop. It rests as a kinematic trigger until a car (or a prop already knocked
// loose, or the excavator's wheel) runs into it; then it turns solid, is thrown up and, once a
// car hits it, sinks into the ground and goes for the rest of the match. Breaking one with the
// player's car is a destroyed-object trick.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"

class TimedDeactivation;

class DestructibleObject : public dm::Component {
 public:
  bool doThrowUp = true;
  dm::Vec3 throwUpForceDirection{0, 1, 0};
  dm::Vec3 throwUpForceRotation{0, 0, -1};
  float dircectionMultiplier = 10;
  float torqueMultiplier = 10;
  float reward = 10;
  bool isDestructed = false;
  bool isWaked = false;
  dm::Ref<TimedDeactivation> disableComponent;
  dm::Ref<dm::Rigidbody> rb;
  std::vector<dm::Ref<dm::Collider>> cols;
  dm::Ref<dm::SphereCollider> sphere;
  bool PlaySoundOnHit = false;
  dm::Ref<dm::AudioSource> HitSound;

  static constexpr float kSolidAfter = 0.05f;  // game seconds from waking to solid colliders
  static constexpr float kSinkAfter = 3, kSinkDepth = 4, kSinkTime = 4, kGoneAfter = 7;

  // Knocked loose: solid again shortly, physical, thrown and spun three random whole degrees
  // (0..359) a second about each axis, times torqueMultiplier.
  void Wake();
  // Starts to sink away (once).
  void Disappear();

  void OnCreate() override;
  void OnTriggerEnter(dm::Collider* other) override;
  void OnCollisionEnter(const dm::Collision& c) override;

 private:
  void SetTriggers(bool trigger);
  void DrawSpin();
};
