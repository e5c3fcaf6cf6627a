// The match camera switch around the vehicle kit's camera: the fly-over before the start, the
// kit's own modes during play and the game-over view after the end.
#pragma once

// The two views it switches to, and the scene's waypoints the fly-over follows: a scene that
// sets up its match cameras needs this one header.
#include "gameplay/world/CameraFly.h"
#include "gameplay/world/CameraGameOver.h"
#include "gameplay/world/CameraWaypoints.h"
#include "platform/engine.h"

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
