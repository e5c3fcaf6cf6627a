/*
 * Adds each frame's time to the total while the camera effect reports being under water. The
 * effect is looked up on demand, and again whenever the reference is empty.
 */
#include "gameplay/scoring/UnderwaterListener.h"

#include "gameplay/world/CameraPostProcessEffect.h"

void UnderwaterListener::SetCam() {
  dm::VehicleSceneManager* vsm = dm::VehicleSceneManager::Instance();
  dm::VehicleCamera* cam = vsm ? vsm->activePlayerCamera.get() : nullptr;
  dm::Camera* actual = cam ? cam->actualCamera.get() : nullptr;
  effect = actual ? actual->GetComponent<CameraPostProcessEffect>() : nullptr;
}

void UnderwaterListener::OnUpdate() {
  if (!PlayerCar()) return;
  if (!effect) SetCam();
  if (CameraPostProcessEffect* e = effect.get(); e && e->isUnderWater)
    AddValue(dm::Time::deltaTime());
}
