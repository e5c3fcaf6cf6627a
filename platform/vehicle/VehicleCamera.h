// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

#include "platform/camera.h"
#include "platform/engine.h"

namespace dm {

class VehicleController;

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
  // The first-person (hood) camera: the target car's child "HoodCamera" (found by SetTarget),
  // which the first-person view sits on; without one the view sits at a fixed point of the car.
  // It may carry a joint and a body; the game may move it (to follow an ejected driver).
  Ref<GameObject> hoodCamera;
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

}  // namespace dm
