// The vehicle kit: ray-cast wheels, the car controller with engine, gears, brakes, steering and
// nitro, AI drivers, damage hand-off, the car camera, the scene's vehicle list, the kit's
// settings, customisation, lights, the exhaust nitro effect and the mobile and keyboard controls.
//
// What the game may rely on (tests/platform/vehicle_test.cpp proves the main points):
// - A car is a Rigidbody with its colliders, a VehicleController on the same object and
//   WheelColliders on child objects. Every physics step the controller runs, in this order:
//   hooks.checkAirtime, inputs and engine, steering, wheel torques and brakes, nitro (usingNitro),
//   the ground check (isGrounded; hooks.afterGroundCheck while grounded), hooks.afterFixedStep.
//   The wheels then simulate (in their own step callback, after the controller's) and the world
//   steps. Every frame: inputs, hooks.checkReset, damage repair, wheel visuals, drift flag.
// - Contacts of the car's body run hooks.beforeContact first; a contact start with at least one
//   point, a relative speed of 5 m/s or more, the other object's layer in damage.damageFilter and
//   useDamage on is handed to VehicleDamage::OnCollision.
// - speed is km/h (body velocity × 3.6), set every step. direction is 1 forward, -1 reverse.
// - The game's own members (resets, airtime, nitro top-up, angular fix, repair, drag and
//   downforce of the step) plug into `hooks`; the kit never does their work itself.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace dm {

class VehicleController;
class VehicleDamage;
class VehicleLight;
class NavigationAgent;

// ---------------------------------------------------------------------------------------------
// Wheels

// Grip against slip: rises to extremumValue at extremumSlip, falls to asymptoteValue at
// asymptoteSlip and stays there; scaled by stiffness.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f, extremumValue = 1.0f;
  float asymptoteSlip = 0.8f, asymptoteValue = 0.6f;
  float stiffness = 1.0f;
  float Evaluate(float slip) const;
};

struct WheelHit {
  Vec3 point, normal;
  Vec3 forwardDir, sidewaysDir;
  float force = 0;  // suspension force, N
  float forwardSlip = 0, sidewaysSlip = 0;
  // The hit is kept between steps (and through a pause): a weak handle, empty once it is gone.
  Ref<Collider> collider;
};

// A ray-cast wheel on a child object of the car. The wheel hangs at its object's position
// (+ center) and travels down by suspensionDistance; the ray reaches radius further.
class WheelCollider final : public Component {
 public:
  float radius = 0.35f;
  float mass = 20;  // kg; the wheel's spin inertia is ½ m r²
  float suspensionDistance = 0.2f;
  float suspensionSpring = 35000;      // N/m
  float suspensionDamper = 4500;       // N·s/m
  float forceAppPointDistance = 0.2f;  // tyre forces act this far above the contact
  Vec3 center;
  WheelFrictionCurve forwardFriction{0.4f, 1.5f, 0.8f, 1.0f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.25f, 1.4f, 0.6f, 1.0f, 1.0f};
  int layerMask = Physics::kDefaultRaycastLayers;

  // Set by the controller (or the game) before each step.
  float motorTorque = 0;     // N·m, positive drives forward
  float brakeTorque = 0;     // N·m
  float steerAngle = 0;      // degrees, positive turns right
  float camber = 0;          // degrees, for the wheel's pose
  float sideGripFactor = 1;  // the controller's handling preset and handbrake scale sideways grip

  // What the controller asks of it.
  bool canPower = false, canSteer = false, canBrake = true, canHandbrake = false;
  Ref<GameObject> wheelModel;  // the visual the kit turns and spins

  bool isGrounded() const { return grounded_; }
  bool GetGroundHit(WheelHit& hit) const;
  const WheelHit& hit() const { return hit_; }
  float rpm() const { return omega_ * 9.5492966f; }
  // Where the wheel's centre is now (suspension included) and how it is turned.
  void GetWorldPose(Vec3& pos, Quat& rot) const;
  Rigidbody* attachedRigidbody() const { return body_.get(); }
  float compression() const { return compression_; }  // 0 extended .. 1 fully in

  void OnCreate() override;
  void OnFixedStep() override;

 private:
  void Simulate(float dt);
  Ref<Rigidbody> body_;
  int siblings_ = 4;
  bool grounded_ = false;
  WheelHit hit_;
  float omega_ = 0, spin_ = 0, compression_ = 0, lastLength_ = -1;
};

// ---------------------------------------------------------------------------------------------
// Controller

enum class SpeedUnit { KMH = 0, MPH = 1 };

// A handling parameter set; VehicleSceneManager applies one to the player's car.
struct BehaviourPreset {
  std::string name;
  float steerHelperLinear = 0.1f;                   // sideways velocity removed per step, share
  float steerHelperAngular = 0.1f;                  // yaw rate pulled towards the steering, share
  float tractionHelper = 0.0f;                      // torque cut under wheel spin, share
  float angularDragHelper = 0.0f;                   // extra angular drag at speed
  float highSpeedSteerAngle = 12;                   // degrees at 120 km/h and above
  float frontSideGrip = 1.0f, rearSideGrip = 1.0f;  // sideways stiffness factors
  float handbrakeRearGrip = 0.45f;  // rear sideways stiffness while the handbrake is on
  bool counterSteering = false;
};

// The controller's inputs, from the player, the AI or the network.
struct VehicleInputs {
  float throttle = 0, brake = 0, steer = 0, handbrake = 0, boost = 0, clutch = 0;
};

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

  // Wheels: every wheel collider of the car in hierarchy order, and the four named ones.
  std::vector<WheelCollider*> allWheelColliders;
  WheelCollider* FrontLeftWheelCollider = nullptr;
  WheelCollider* FrontRightWheelCollider = nullptr;
  WheelCollider* RearLeftWheelCollider = nullptr;
  WheelCollider* RearRightWheelCollider = nullptr;

  // Lights.
  bool lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;
  int indicatorsOn = 0;  // 0 off, 1 left, 2 right, 3 all (hazard)
  std::vector<VehicleLight*> lights;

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

// ---------------------------------------------------------------------------------------------
// Damage

// A piece of the car that takes a share of contact damage (body parts, lights).
class DamageReceiver {
 public:
  virtual ~DamageReceiver() = default;
  virtual void OnCollision(float impulse) = 0;
  virtual void OnRepair() = 0;
  // True while it still needs repair work.
  virtual bool NeedsRepair() const { return false; }
};

class VehicleDamage final : public Component {
 public:
  int damageFilter = Physics::kAllLayers;  // layers whose contacts damage the car
  float minimumCollisionImpulse = 1;       // the game's impulse rule reads these three
  float damageRadius = 0.5f;
  float partDamageMultiplier = 1, lightDamageMultiplier = 1;
  float partDamageDistance = 1;  // parts and lights this close to the mean contact take the hit
  bool repairNow = false;
  std::vector<DamageReceiver*> parts;      // body parts the game adds
  std::vector<Transform*> partTransforms;  // each part's centre of mass (same order)
  std::vector<VehicleLight*> lights;
  std::vector<WheelCollider*> wheels;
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

// ---------------------------------------------------------------------------------------------
// Lights

class VehicleLight final : public Component, public DamageReceiver {
 public:
  enum class LightType {
    HeadLight,
    HighBeamHeadLight,
    BrakeLight,
    TailLight,
    ReverseLight,
    IndicatorLeft,
    IndicatorRight
  };
  LightType lightType = LightType::HeadLight;
  float strength = 100, breakPoint = 35;
  bool broken = false;
  float intensity = 0;  // 0 off .. 1 on, what the renderer draws

  void OnCollision(float impulse) override;
  void OnRepair() override;
  bool NeedsRepair() const override { return broken || strength < 100; }
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Ref<VehicleController> car_;
};

// The exhaust's nitro flame: on while the car burns nitro.
class VehicleExhaust final : public Component {
 public:
  bool flameOn = false;
  float flameIntensity = 0;  // eased, for the renderer
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Ref<VehicleController> car_;
};

// ---------------------------------------------------------------------------------------------
// Settings

// The mixer the car sounds play through; its volumes come from the effects mixer
// (platform/sound.h).
struct VehicleMixer {
  std::string name = "VehicleMixer";
  std::map<std::string, float> floats{{"volume", 0}};
  bool SetFloat(const std::string& key, float v);
  bool GetFloat(const std::string& key, float& v) const;
};

enum class MobileController { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };

struct VehicleSettings {
  SpeedUnit units = SpeedUnit::KMH;
  MobileController mobileController = MobileController::TouchScreen;
  bool mobileControllerEnabled = false;
  float gyroSensitivity = 2.5f;
  bool dontUseSkidmarks = false;
  bool dontUseAnyParticleEffects = false;
  VehicleMixer audioMixer;
  std::string DetachablePartLayer = "DetachablePart";
  int behaviorSelectedIndex = 0;
  std::vector<BehaviourPreset> behaviorTypes;
  // The interchangeable wheels: template paths of rim choices.
  std::vector<std::string> wheels;
  // Keys of the keyboard controls.
  std::string throttleKey = "w", brakeKey = "s", leftKey = "a", rightKey = "d",
              handbrakeKey = "space", boostKey = "left shift";

  static VehicleSettings& Instance();
  // Back to the defaults (tests).
  static void Reset();
};

// ---------------------------------------------------------------------------------------------
// Mobile and keyboard controls

// A touch button the UI presses and releases.
struct TouchButton {
  bool pressed = false;
  float input = 0;  // eased 0..1 while pressed
};

// The player's controls: touch buttons, tilt, steering wheel, joystick and the keyboard. The
// UI sets the pressed flags; the controller reads Current() each step.
class VehicleControls {
 public:
  TouchButton gas, brake, left, right, handbrake, nitro;
  float steeringWheelAngle = 0;  // degrees, the wheel turns ±steeringWheelMaxAngle
  float steeringWheelMaxAngle = 270;
  Vec2 joystick;  // x steer, y gas (+) or brake (-), each -1..1

  static VehicleControls& Instance();
  static void Reset();
  // Combines everything for this frame by the settings' mobile controller layout.
  VehicleInputs Current(float dt);
};

// ---------------------------------------------------------------------------------------------
// Camera

class VehicleCamera final : public Component {
 public:
  enum class CameraMode {
    TPS = 0,
    FPS = 1,
    WHEEL = 2,
    FIXED = 3,
    CINEMATIC = 4,
    TOP = 5,
    FLY = 6,
    GAMEOVER = 7,
    GARAGE = 8
  };
  CameraMode cameraMode = CameraMode::TPS;
  Ref<VehicleController> playerCar;
  Ref<Camera> actualCamera;
  float targetFieldOfView = 60;
  float fieldOfView = 60;
  float tpsDistance = 6, tpsHeight = 2, topHeight = 25;
  Vec3 fixedPosition{0, 8, -10};
  int cameraSwitchCount = 0;  // steps through the car's modes 0..5
  float garageFovDelay = 0.5f, garageFieldOfView = 40;

  void SetTarget(VehicleController* car);
  void RemoveTarget();
  // Counter to 10, then one step: back to TPS.
  void ResetCameraToTps();
  // The HUD's camera button: the next of the modes 0..5.
  void ChangeCamera();
  void SetMode(CameraMode m) { cameraMode = m; }

  void OnCreate() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  Routine GarageFov();
  CameraMode lastMode_ = CameraMode::TPS;
  RoutineHandle garageRoutine_;
};

// ---------------------------------------------------------------------------------------------
// AI driver

// A slow-down area for AI drivers: inside its box they keep under targetSpeed.
class BrakeZone final : public Component {
 public:
  Vec3 size{10, 5, 10};
  float targetSpeed = 60;  // km/h
  bool Contains(Vec3 p) const;
};

// An ordered list of waypoints: the direct children of its object, or positions set in code.
class WaypointsContainer final : public Component {
 public:
  std::vector<Transform*> waypoints;
  // Waypoints from the object's direct children (in order).
  void CollectChildren();
  void OnCreate() override;
};

// A graph of points the AI can path over where the map has no navigation mesh.
struct WaypointGraph {
  std::vector<Vec3> nodes;
  std::vector<std::vector<int>> edges;
  int AddNode(Vec3 p);
  void Connect(int a, int b);
  int Nearest(Vec3 p) const;
  // Node positions from the node nearest `from` to the one nearest `to`; empty when unconnected.
  std::vector<Vec3> Path(Vec3 from, Vec3 to) const;
};

struct NavMeshSettings {
  float cellSize = 0.5f, cellHeight = 0.2f;
  float agentHeight = 1.5f, agentRadius = 1.0f, agentMaxClimb = 0.5f, agentMaxSlope = 35;
};

// A navigation mesh baked from a map's static box and mesh colliders (Recast), searched with
// Detour.
class NavMesh {
 public:
  // False (and one error line) when nothing walkable came out.
  bool Build(const NavMeshSettings& s, const std::vector<Collider*>& colliders);
  // From every static collider of the scene; null when nothing walkable came out.
  static std::shared_ptr<NavMesh> BuildFromScene(const NavMeshSettings& s = {});
  bool valid() const { return impl_ != nullptr; }
  // The nearest point of the mesh within `extents` of p.
  std::optional<Vec3> ClosestPoint(Vec3 p, Vec3 extents = {4, 4, 4}) const;
  // Corners of the way from one point to another (ending as near the goal as the mesh allows);
  // empty when either end is off the mesh.
  std::vector<Vec3> FindPath(Vec3 from, Vec3 to) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// The AI's navigation agent. On a navigation mesh or a waypoint graph it plans over it; with
// neither it heads straight for its destination.
class NavigationAgent {
 public:
  std::shared_ptr<NavMesh> navMesh;
  std::shared_ptr<WaypointGraph> graph;
  Vec3 nextPosition, destination;
  bool isOnNavMesh() const;
  void Warp(Vec3 p);
  void SetDestination(Vec3 d);
  // The point to steer at from `from`.
  Vec3 SteeringTarget(Vec3 from);
  void ResetPath();

 private:
  std::vector<Vec3> path_;
  size_t pathIndex_ = 0;
  float repathTimer_ = 0;
};

class VehicleAiController final : public Component {
 public:
  enum class NavigationMode { FollowWaypoints = 0, ChaseTarget = 1, FollowTarget = 2 };
  NavigationMode navigationMode = NavigationMode::FollowWaypoints;
  Ref<WaypointsContainer> waypointsContainer;
  int currentWaypointIndex = 0;
  int lap = 0;
  int totalWaypointPassed = 0;
  float nextWaypointPassDistance = 12;
  // Obstacle rays.
  bool useRaycasts = true;
  int obstacleLayers = Physics::kDefaultRaycastLayers;
  float raycastLength = 3, raycastAngle = 30;
  // Targets.
  std::vector<Ref<GameObject>> targetsInZone;
  std::vector<Ref<BrakeZone>> brakeZones;
  Ref<GameObject> targetChase;
  std::string targetTag = "Player";
  int detectorRadius = 200;
  bool updateTargets = false;
  float updateTargetsTimer = 0;
  float followDistance = 10;
  // Driving.
  float maximumSpeed = 140;      // km/h the AI aims at on a straight
  float cornerSlowdown = 0.55f;  // share of speed given up when aiming 50 degrees off
  float cornerGrip = 0.85f;      // sideways g the AI trusts in a bend
  float brakingDecel = 6;        // m/s² the AI plans to brake with
  float steerSensitivity = 1.6f;
  NavigationAgent navigator;
  bool ignoreWaypointNow = false;

  // The game's members plug in here.
  struct Hooks {
    std::function<void()> checkTargets;        // each frame while the car can be controlled
    std::function<void()> checkClosestNextWP;  // each step, before navigation
    std::function<void()> checkWarp;           // each step, after navigation and input feed
  } hooks;

  VehicleController* car() const { return car_.get(); }
  // Puts the agent back on the car.
  void ResetNavigator();
  Vec3 TargetPoint() const { return target_; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void OnFixedStep() override;

 private:
  void Navigate(float dt);
  void Feed(float dt);
  Ref<VehicleController> car_;
  Vec3 target_;
  float stuckTimer_ = 0, reverseTimer_ = 0;
  float obstacleSteer_ = 0;
  bool obstacleAhead_ = false;
};

// ---------------------------------------------------------------------------------------------
// The scene's vehicles

class VehicleSceneManager final : public Component {
 public:
  static VehicleSceneManager* Instance();
  // The scene's manager, made on first use.
  static VehicleSceneManager& Get();

  Ref<VehicleController> activePlayerVehicle;
  Ref<VehicleCamera> activePlayerCamera;
  // Every car of the scene: the player's first, then the others in spawn order.
  std::vector<VehicleController*> allVehicles() const;

  // Spawned and destroyed cars (the race and derby managers follow these).
  static Event<VehicleController*>& OnVehicleSpawned();
  static Event<VehicleController*>& OnVehicleDestroyed();
  static Event<VehicleAiController*>& OnAIVehicleSpawned();
  static Event<VehicleAiController*>& OnAIVehicleDestroyed();

  // The kit's spawn: instantiates the template, checks it (a bad one is destroyed with one alert,
  // null back), and registers it.
  static VehicleController* SpawnVehicle(const Template& t, Vec3 pos, Quat rot,
                                         bool registerAsPlayer, bool isControllable,
                                         bool isEngineRunning);
  void RegisterPlayer(VehicleController* car, bool isControllable, bool isEngineRunning);
  void DeRegisterPlayer();
  // Applies VehicleSettings' preset of that index to the player's car; false for a bad index.
  bool SetBehavior(int index);

  void OnCreate() override;
  void OnDestroy() override;

  // Called by the controllers and AI drivers themselves.
  void Add(VehicleController* c);
  void Remove(VehicleController* c);

 private:
  std::vector<Ref<VehicleController>> vehicles_;
};

// ---------------------------------------------------------------------------------------------
// Customisation

namespace VehicleCustomization {
// Swaps every wheel's model for the rim template of that index in VehicleSettings::wheels.
bool ChangeWheels(VehicleController* car, int index);
void SetFrontCambers(VehicleController* car, float degrees);
void SetRearCambers(VehicleController* car, float degrees);
void SetFrontSuspensionsDistances(VehicleController* car, float distance);
void SetRearSuspensionsDistances(VehicleController* car, float distance);
}  // namespace VehicleCustomization

}  // namespace dm
