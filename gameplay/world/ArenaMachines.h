// The arenas' moving machines and hazard volumes: the bucket-wheel excavator and its wheel, the
// gantry crane, the flooding basin with its danger volume, the container and lava damage
// volumes, the moving-platform volume and the volume that sets bots to chasing. The machines
// are switched on and off through IDerbyObject; offline DerbyObject wakes each one the first
// time the player's car comes near. Every hazard damages a car through CarHealth::DamageCar.
#pragma once

#include "gameplay/world/KruppSaw.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/vehicle.h"

class CameraPostProcessEffect;
class CarHealth;

class IDerbyObject {
 public:
  virtual ~IDerbyObject() = default;
  virtual void EnableMe(bool /*f*/) {}
  virtual bool IsEnabled() { return true; }
  virtual void ResetMe() {}
};

// The car a collider belongs to when it can take damage (its body carries a health that is not
// wrecked and may be wrecked), else null.
CarHealth* DamageableCar(dm::Collider* c);

class DerbyObject : public dm::Component {
 public:
  IDerbyObject* hideable = nullptr;
  float hideDistanceMeters = 300;
  bool isEnabled = true;

  void OnCreate() override;
  void OnTriggerEnter(dm::Collider* other) override;
};

class KruppBagger : public dm::Component, public IDerbyObject {
 public:
  void EnableMe(bool f) override { SetEnabled(f); }
  bool IsEnabled() override { return enabled(); }
  void ResetMe() override;

  float workTimerMax = 5, waitTimerMax = 5;
  float workTimer = 5, waitTimer = 5;
  float tweenTime = 3;
  bool isTweening = false;
  bool isUp = true;
  dm::Ref<dm::Rigidbody> sawRB;
  dm::Ref<KruppSaw> sawScript;
  dm::Ref<dm::GameObject> tower;
  dm::Ref<dm::GameObject> arm;
  float maxSawSpeed = 30;
  float sawSpeed = 0;
  // The dust and stones while digging, and the digging sound's state.
  dm::Ref<dm::GameObject> ParticlesFX, ParticlesStones;
  bool emission = false;
  bool crumblePlaying = false;
  float crumbleVolume = 0;
  dm::Vec3 cachedTowerRot, cachedArmRot;

  // The tower's yaw after the swing of a lowering (s = +1 or -1), away from the blocked sector.
  static float SwingYaw(float yaw, int s);
  // The tower's heading after a raising: turned by s * b, or a heading in [-90, 180] when that
  // lands in the blocked sector.
  static float RaiseYaw(float yaw, int s, int b, float fallback);

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnFixedStep() override;

 private:
  void Lower();
  void Raise();
  void SetEmission(bool on);
};

class CozelTweening : public dm::Component, public IDerbyObject {
 public:
  void EnableMe(bool f) override { SetEnabled(f); }
  bool IsEnabled() override { return enabled(); }
  void ResetMe() override;

  dm::Ref<dm::GameObject> Cozel;
  dm::Ref<dm::GameObject> Container;
  bool isForward = false;
  float xOffset = 110;
  dm::Vec3 cachedCozelPos, cachedContainerPos;

  void OnCreate() override;
  void OnStart() override;

 private:
  void ChooseDirection();
};

class DynamicWater : public dm::Component, public IDerbyObject {
 public:
  void EnableMe(bool f) override { SetEnabled(f); }
  bool IsEnabled() override { return enabled(); }
  void ResetMe() override;

  dm::Ref<dm::GameObject> water;
  float waterFromY = -8, waterToY = -2.5f;
  dm::Ref<dm::GameObject> walls;
  float wallsFromY = 13.44f, wallsToY = 3;
  dm::Ref<dm::GameObject> waterfalls;
  float workTimerMax = 5, waitTimerMax = 5;
  float workTimer = 5, waitTimer = 5;
  float tweenTime = 3;
  bool isTweening = false;
  bool isUp = true;
  dm::Ref<dm::WaypointsContainer> safeWPs;
  dm::Ref<dm::GameObject> dangerCube;
  dm::Vec3 cachedWaterPos, cachedWallsPos;

  void OnCreate() override;
  void OnUpdate() override;

 private:
  void Flood();
  void Drain();
};

// Inside the basin's danger object: a bot entering it takes the basin's safe route.
class DynamicWaterDangerTrigger : public dm::Component {
 public:
  void OnTriggerEnter(dm::Collider* other) override;
};

// A bot with a route that enters it starts chasing.
class ChaseTrigger : public dm::Component {
 public:
  void OnTriggerEnter(dm::Collider* other) override;
};

class ContainerDamageTrigger : public dm::Component {
 public:
  float damage = 10;
  float damageTimer = 0.5f;
  float timer = 0;  // one cooldown for the whole volume

  void OnUpdate() override;
  void OnTriggerStay(dm::Collider* other) override;
};

class WaterIsLava : public dm::Component {
 public:
  dm::Ref<CameraPostProcessEffect> cameraEffect;
  dm::Ref<dm::BoxCollider> collider;
  float damage = 5;  // per second of contact
  float timer = 0;
  bool isUnderwater = false;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerStay(dm::Collider* other) override;
};

// A car inside rides with the volume.
class ParentTrigger : public dm::Component {
 public:
  void OnTriggerEnter(dm::Collider* other) override;
  void OnTriggerExit(dm::Collider* other) override;
};
