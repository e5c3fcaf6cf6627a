// The fly-over before the start: the camera's tween runs from one waypoint to the next, turning
// slowly about a point ahead of the leg's start, and moves on to the next leg every few seconds.
// The waypoints are the scene's (CameraWaypoints), or without them three stand above the
// race's gates.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class CheckPointsContainer;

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
