// The showroom's orbit rig: a drag turns it about the car (yaw) and tilts it a little (pitch);
// after a while idle it may turn by itself. While the camera is away on a glide (no parent) the
// rig holds its base yaw and ignores drags.
#pragma once

#include "platform/engine.h"
#include "platform/math.h"

class CameraControl : public dm::Component {
 public:
  static constexpr float kBaseYaw = 129;

  bool disableSelfTurn = true;
  dm::Vec2 Turn;  // x: yaw in degrees, y: pitch input
  dm::Ref<dm::GameObject> RootY;
  dm::Ref<dm::GameObject> RootX;
  dm::Ref<dm::GameObject> Cam;
  float Sensitivity = 1;
  float selfTurnTimer = 2;
  bool selfTurn = true;
  float selfTurnTime = 0;
  float xSpeed = 25;
  float ySpeed = 12;
  float yMinLimit = -20;
  float yMaxLimit = 30;

  // One drag step, with the pointer's movement on the two axes.
  void UpdateMe(float axisX, float axisY);
  void Reset();

  void OnStart() override;
  void OnLateUpdate() override;

 private:
  bool CameraAway() const;
  void ApplyYaw();
  void ApplyPitch();
};
