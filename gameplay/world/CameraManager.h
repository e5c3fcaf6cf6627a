// The match cameras around the vehicle kit's camera: the fly-over before the start, the kit's
// own modes during play and the game-over view after the end; plus the underwater effects, a
// face-the-camera fader for world labels and the inert camera scaler.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

class CheckPointsContainer;

class CameraWaypoints : public dm::Component {
 public:
  // The first one created; later ones do not replace it.
  static dm::Ref<CameraWaypoints> Instance;
  std::vector<dm::Ref<dm::GameObject>> wps;
  void OnCreate() override;
};

class CameraFly : public dm::Component {
 public:
  dm::Ref<dm::ui::TweenTransform> cam;
  std::vector<dm::Ref<dm::GameObject>> wps;
  dm::Ref<dm::GameObject> wpTmp;
  dm::Ref<dm::GameObject> currentFrom, currentTo;
  int indexFrom = 0, indexTo = 1;
  float speed = 1;
  float rotationSpeed = 0.5f;
  dm::Vec3 cameraOffset{0, 20, 0};
  dm::Vec3 cameraRotation{30, 0, 0};
  float timeToSwitch = 3;
  dm::Ref<CheckPointsContainer> cpc;
  float switchTimer = 0;

  void FindWaypoints();
  void SetupLeg();

  void OnCreate() override;
  void OnUpdate() override;
};

class CameraGameOver : public dm::Component {
 public:
  dm::Ref<dm::GameObject> target;
  dm::Ref<dm::GameObject> camParent;
  dm::Ref<dm::GameObject> newParent;
  bool isRace = false;
  dm::Vec3 pos, rot;

  void SetTransform();
  void OnStart() override;
  void OnLateUpdate() override;
};

class CameraManager : public dm::Component {
 public:
  static dm::Ref<CameraManager> Instance;
  dm::Ref<CameraGameOver> cameraGameOver;
  dm::Ref<CameraFly> cameraFly;

  void FlyCameraOn();
  void FlyCameraOff();
  void HideCamera();
  void SetCamera();

  void OnCreate() override;
};

// An image effect of the underwater package on the camera: on or off.
struct UnderwaterEffect {
  bool enabled = false;
};

class CameraPostProcessEffect : public dm::Component {
 public:
  UnderwaterEffect blur, fisheye, waveAnimated;
  bool isUnderWater = false;
  void SetUnderWater(bool f);
};

class LookAtPlayer : public dm::Component {
 public:
  dm::Ref<dm::GameObject> target;
  bool isFader = false;
  dm::Ref<dm::ui::Panel> cg;  // the canvas group whose alpha fades
  float minFadeDistance = 20;
  float maxFadeDistance = 100;
  float d = 0;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void FindTarget();
};

class CameraScaler : public dm::Component {
 public:
  float scale = 1;
};
