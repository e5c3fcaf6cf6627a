// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle/BrakeZone.h"
#include "platform/vehicle/NavigationAgent.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WaypointsContainer.h"

namespace dm {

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
  PhysicsWorld::RayCache lookCache_{.across = 2, .up = 0.3f};  // above the road, mostly
  // The bend at each waypoint as the look down the road last worked it out, with the waypoints
  // and grip it came from: the road stands still, so it is only worked out again once they move.
  struct Bend {
    Vec3 before, at, after;
    float grip = 0;
    bool made = false;
    float angle = 0, length = 0, corner = 0;
  };
  std::vector<Bend> bends_;
};

}  // namespace dm
