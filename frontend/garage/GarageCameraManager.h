// The showroom camera: glides to the shown car's viewpoints when the upgrade and customisation
// windows pick a stat or a category, and previews the stat on the car (the hood opens for the
// engine, the front wheels turn for the brake, the exhaust flames for nitro). Every preview is
// undone when the camera goes back to its base view.
#pragma once

#include "frontend/garage/GarageCameraPositions.h"
#include "platform/engine.h"
#include "platform/ui.h"

class GarageCameraManager : public dm::Component {
 public:
  static constexpr float kPartTurnSeconds = 3;

  static dm::Ref<GarageCameraManager> Instance;
  dm::Ref<dm::GameObject> cameraBase;
  dm::Ref<dm::GameObject> cameraRotationParent;
  dm::Ref<dm::ui::TweenTransform> cameraTransform;  // on the camera
  dm::Ref<dm::GameObject> cameraTempTransform;
  dm::Ref<dm::GameObject> cameraDestTransform;
  dm::Ref<GarageCameraPositions> currentCarCameras;
  dm::Ref<dm::GameObject> currentCar;

  void TweenToStats(int i);
  void TweenToCustomization(int i);
  void TweenToCustomization(dm::GameObject* to);
  void TweenToRotation();
  void TweenToBase();
  void ResetTransforms();
  void RotateHood(bool openHood);
  void RotateWheels(bool openWheels);
  void PreviewNitro(bool flag);

  void OnCreate() override;

 private:
  dm::GameObject* Camera() const;
  void Detach();
  void GlideToViewpoint(dm::GameObject* viewpoint);
  void Play(dm::GameObject* destination);
  void GlideEnded();
  bool toBase_ = false;
};
