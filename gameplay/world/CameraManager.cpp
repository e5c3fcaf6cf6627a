/*
 * Moves the one kit camera between views by changing its mode and hanging it under the object that
 * leads the view. The manager keeps no record of the current view, and without a kit camera the
 * switches leave the camera alone.
 */
#include "gameplay/world/CameraManager.h"

#include "platform/vehicle.h"

using namespace dm;

Ref<CameraManager> CameraManager::Instance;

namespace {
void ForgetManager() {
  CameraManager::Instance.reset();
}
// A new engine starts without the last run's match cameras.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetManager), true);

VehicleCamera* KitCamera() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  return vsm ? vsm->activePlayerCamera.get() : nullptr;
}
void HangCamera(VehicleCamera* cam, GameObject* parent) {
  if (!cam || !parent) return;
  Transform* t = cam->transform();
  t->SetParent(&parent->transform(), false);
  // Zeroing the local pose puts the camera exactly on its parent, whatever pose it had before.
  t->SetLocalPosition(Vec3::Zero());
  t->SetLocalEulerAngles(Vec3::Zero());
}
}  // namespace

void CameraManager::OnCreate() {
  Instance = this;
}

void CameraManager::FlyCameraOn() {
  VehicleCamera* cam = KitCamera();
  CameraFly* fly = cameraFly.get();
  if (!cam) return;
  cam->SetMode(VehicleCamera::CameraMode::FLY);
  if (fly && fly->cam) HangCamera(cam, fly->cam->gameObject());
}

void CameraManager::FlyCameraOff() {
  if (VehicleCamera* cam = KitCamera()) cam->ResetCameraToTps();
}

void CameraManager::HideCamera() {
  if (VehicleCamera* cam = KitCamera()) cam->ResetCameraToTps();
}

void CameraManager::SetCamera() {
  CameraGameOver* over = cameraGameOver.get();
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  if (over) {
    // The target goes in first because SetTransform reads it outside a race.
    over->target = car ? car->gameObject() : nullptr;
    over->SetTransform();
  }
  VehicleCamera* cam = KitCamera();
  if (!cam) return;
  cam->SetMode(VehicleCamera::CameraMode::GAMEOVER);
  // In a race the camera hangs under newParent, which SetTransform has just moved to the results
  // spot; otherwise under camParent.
  if (over)
    HangCamera(cam, CameraGameOver::IsRace() ? over->newParent.get() : over->camParent.get());
}
