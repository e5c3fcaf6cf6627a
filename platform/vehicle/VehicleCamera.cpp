// The car camera: its modes, their placement and the field of view.
#include "platform/vehicle/VehicleCamera.h"

#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSceneManager.h"

namespace dm {

// Keeps the camera on a car: OnUpdate notices mode changes and eases the field of view, and
// OnLateUpdate then places the camera from the car's current pose. The target comes in through
// SetTarget, which also looks up the hood view. Other code only sets cameraMode or calls the
// switching methods, and the next frame picks the change up. Modes after TOP get a field of view
// here but no placement.
void VehicleCamera::OnCreate() {
  if (!actualCamera) actualCamera = GetComponentInChildren<Camera>(true);
  // The first camera to be created claims the slot; a later one leaves it alone.
  if (VehicleSceneManager* m = VehicleSceneManager::Instance(); m && !m->activePlayerCamera)
    m->activePlayerCamera = this;
  lastMode_ = cameraMode;
}

void VehicleCamera::SetTarget(VehicleController* car) {
  playerCar = car;
  Transform* hood = car ? car->transform()->Find("HoodCamera") : nullptr;
  hoodCamera = hood ? hood->gameObject() : nullptr;
}
// hoodCamera keeps its value here; with no car, OnLateUpdate returns before using it.
void VehicleCamera::RemoveTarget() {
  playerCar.reset();
}

void VehicleCamera::ChangeCamera() {
  // Steps from the counter, not from cameraMode, so a mode chosen through SetMode does not change
  // where the button goes next.
  ++cameraSwitchCount;
  if (cameraSwitchCount >= 6) cameraSwitchCount = 0;
  cameraMode = static_cast<CameraMode>(cameraSwitchCount);
}

void VehicleCamera::ResetCameraToTps() {
  // ChangeCamera raises 10 to 11, which wraps to 0, whatever the count was before.
  cameraSwitchCount = 10;
  ChangeCamera();
}

Routine VehicleCamera::GarageFov() {
  co_await WaitForSeconds(garageFovDelay);
  targetFieldOfView = garageFieldOfView;
}

void VehicleCamera::OnUpdate() {
  if (cameraMode != lastMode_) {
    lastMode_ = cameraMode;
    if (cameraMode == CameraMode::FLY || cameraMode == CameraMode::GAMEOVER) targetFieldOfView = 60;
    if (cameraMode == CameraMode::GARAGE) {
      // Ends a wait still running from an earlier garage visit, so two never overlap.
      StopRoutine(garageRoutine_);
      garageRoutine_ = StartRoutine(GarageFov());
    }
  }
  // At 60 degrees per second, going from 60 to 40 takes a third of a second.
  fieldOfView = mathf::MoveTowards(fieldOfView, targetFieldOfView, Engine::Get().deltaTime() * 60);
  if (Camera* c = actualCamera.get()) c->fieldOfView = fieldOfView;
}

void VehicleCamera::OnLateUpdate() {
  VehicleController* car = playerCar.get();
  int mode = static_cast<int>(cameraMode);
  if (!car || mode > 5) return;
  Transform* me = transform();
  Transform* ct = car->transform();
  Vec3 p = ct->position();
  Vec3 fwd = ct->forward();
  // Only the heading counts, so the chase view does not pitch with the car. A car pointing
  // straight up or down has no heading left, and world forward stands in.
  fwd.y = 0;
  fwd = fwd.Normalized();
  if (fwd.SqrLength() == 0) fwd = Vec3::Forward();
  switch (cameraMode) {
    case CameraMode::TPS:
      me->SetPosition(p - fwd * tpsDistance + Vec3::Up() * tpsHeight);
      me->LookAt(p + Vec3::Up());
      break;
    case CameraMode::FPS:
      if (GameObject* hood = hoodCamera.get())
        me->SetPositionAndRotation(hood->transform().position(), hood->transform().rotation());
      else
        me->SetPositionAndRotation(ct->TransformPoint({0, 1.2f, 0.4f}), ct->rotation());
      break;
    case CameraMode::WHEEL:
      me->SetPositionAndRotation(ct->TransformPoint({-1.1f, 0.4f, 1.0f}), ct->rotation());
      break;
    case CameraMode::FIXED:
      me->SetPosition(p + fixedPosition);
      me->LookAt(p);
      break;
    case CameraMode::CINEMATIC: {
      // 20 degrees per second, a full circle in 18 seconds.
      float a = static_cast<float>(Engine::Get().time()) * 20.0f;
      me->SetPosition(p + Quat::Euler(0, a, 0) * Vec3(0, 3, -8));
      me->LookAt(p);
      break;
    }
    case CameraMode::TOP:
      me->SetPositionAndRotation(p + Vec3::Up() * topHeight,
                                 Quat::Euler(90, ct->eulerAngles().y, 0));
      break;
    default:
      break;
  }
}

}  // namespace dm
