// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle/BehaviourPreset.h"
#include "platform/vehicle/WheelCollider.h"

namespace dm {

class VehicleDamage;
class VehicleLight;

class VehicleController final : public Component {
 public:
  // Control.
  bool canControl = true;
  // Inputs come from outside (AI driver or network copy) instead of the player's controls.
  bool externalController = false;
  float throttleInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0, boostInput = 0;
  float clutchInput = 0, fuelInput = 1;
  bool engineRunning = false;
  bool autoStartEngine = true;

  // Engine and gearbox.
  float maxEngineTorque = 400;  // N·m at the peak of the curve
  float minEngineRPM = 800, maxEngineRPM = 7000;
  float peakTorqueRPM = 4500;
  std::vector<float> gearRatios{2.9f, 1.95f, 1.45f, 1.15f, 0.95f, 0.8f};
  float reverseGearRatio = 2.9f;
  float finalDriveRatio = 2.6f;
  float gearShiftUpRPM = 6300, gearShiftDownRPM = 3000, gearShiftingDelay = 0.2f;
  int currentGear = 0;  // index into gearRatios
  bool changingGear = false;
  bool semiAutomaticGear = false;
  int direction = 1;  // 1 forward, -1 reverse
  float engineRPM = 0;
  float maxspeed = 220;   // km/h, no drive torque above
  float airDrag = 0.42f;  // ½ ρ Cd A, N per (m/s)²

  // Brakes and steering.
  float brakeTorque = 3500;      // N·m at full brake, shared by the braking wheels
  float handbrakeTorque = 6000;  // N·m per rear wheel
  float maxSteerAngle = 35;      // degrees at standstill
  float steerSpeed = 6;          // how fast the wheels turn to the input, per second

  // Nitro.
  float NoS = 100, NoSFull = 100;
  float nitroForce = 6;      // m/s² of thrust along the car's forward axis
  float nitroBurnRate = 25;  // units per second
  bool usingNitro = false;

  // Damage.
  bool useDamage = true;
  Ref<VehicleDamage> damage;

  // State read by the game every frame or step.
  float speed = 0;  // km/h
  bool isGrounded = false;
  bool driftingNow = false;
  float driftAngle = 0;

  // Down-force fields (the game's physics step uses them).
  float downForce = 25, minDownForce = 100, maxDownForce = 3000;

  // Fields the game's own members use (the kit only keeps them).
  bool airtimeNow = false, manualResetOnCooldown = false, isDynamicDrag = true,
       disableReset = false;
  float airTimeDelay = 0, manualResetCooldown = 5, resetTime = 0;
  std::vector<Vec3> cashedPoses;

  // Wheels: every wheel collider of the car in hierarchy order, and the four named ones. Held
  // weakly: a wheel that is gone reads as empty and the controller passes over it.
  std::vector<Ref<WheelCollider>> allWheelColliders;
  Ref<WheelCollider> FrontLeftWheelCollider;
  Ref<WheelCollider> FrontRightWheelCollider;
  Ref<WheelCollider> RearLeftWheelCollider;
  Ref<WheelCollider> RearRightWheelCollider;

  // Lights.
  bool lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;
  int indicatorsOn = 0;  // 0 off, 1 left, 2 right, 3 all (hazard)
  std::vector<Ref<VehicleLight>> lights;

  BehaviourPreset behaviour;

  // Where the game's members plug in (see the order at the top of this file).
  struct Hooks {
    std::function<void()> checkAirtime;
    std::function<void()> afterGroundCheck;
    std::function<void()> afterFixedStep;
    std::function<void()> checkReset;
    std::function<void(const Collision&)> beforeContact;
    std::function<void()> repair;
  } hooks;

  Rigidbody* rigid() const { return rigid_.get(); }
  void StartEngine();
  void KillEngine();
  // Repair through the game's hook when it has one, else the damage component's flag.
  void Repair();
  // The car lies on its roof or side (up axis more than 60 degrees off the world's up).
  bool IsFlipped() const;
  // Hazard lights: every indicator blinking.
  void SetHazardLights(bool on) { indicatorsOn = on ? 3 : 0; }
  void ApplyBehaviour(const BehaviourPreset& p) { behaviour = p; }
  // Finds the wheels again (after the customisation swapped them).
  void CollectWheels();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void OnFixedStep() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionStay(const Collision& c) override;
  void OnDestroy() override;

 private:
  void ReadPlayerInputs();
  void EngineStep(float dt);
  void Steering(float dt);
  void Nitro(float dt);
  void GroundCheck();
  void Helpers(float dt);
  Ref<Rigidbody> rigid_;
  float shiftTimer_ = 0;
  float steerNow_ = 0;
};

// A car's template is sound to drive: a body with positive finite mass, at least one wheel and
// a finite pose. Empty when it is, else what is wrong.
std::string CheckVehicle(const GameObject* car);

}  // namespace dm
