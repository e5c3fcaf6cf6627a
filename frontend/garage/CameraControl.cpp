/*
 * Turn holds the rig's yaw and pitch input; drags and the idle self-turn change it, and the Apply
 * methods write it to the two root nodes.
 */
#include "frontend/garage/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

using namespace dm;

bool CameraControl::CameraAway() const {
  GameObject* cam = Cam.get();
  return !cam || !cam->transform().parent();
}

void CameraControl::ApplyYaw() {
  if (GameObject* y = RootY.get()) y->transform().SetLocalRotation(Quat::Euler(0, Turn.x, 0));
}

void CameraControl::ApplyPitch() {
  // Halved and negated: Turn.y runs from -30 to 20 under the default limits, so the tilt runs from
  // 15 down to -10 degrees.
  if (GameObject* x = RootX.get())
    x->transform().SetLocalRotation(Quat::Euler(-0.5f * Turn.y, 0, 0));
}

void CameraControl::OnStart() {
  if (GameObject* y = RootY.get()) {
    // fmod keeps the sign, so -90 still needs the added turn to become 270.
    float yaw = std::fmod(y->transform().localEulerAngles().y, 360.0f);
    Turn.x = yaw < 0 ? yaw + 360 : yaw;
  }
  if (GameObject* x = RootX.get()) Turn.y = x->transform().localEulerAngles().x;
}

void CameraControl::Reset() {
  Turn.x = kBaseYaw;
  ApplyYaw();
}

void CameraControl::UpdateMe(float axisX, float axisY) {
  if (CameraAway()) {
    Reset();
    return;
  }
  Turn.x += axisX * Sensitivity;
  Turn.y = std::clamp(Turn.y + axisY * Sensitivity, -yMaxLimit, -yMinLimit);
  ApplyYaw();
  ApplyPitch();
  selfTurn = false;
  selfTurnTime = 0;
}

void CameraControl::OnLateUpdate() {
  if (CameraAway()) {
    Reset();
    return;
  }
  if (disableSelfTurn) {
    selfTurn = false;
    return;
  }
  const float dt = Time::deltaTime();
  if (selfTurn) {
    Turn.x += xSpeed * dt;
    ApplyYaw();
    GameObject* x = RootX.get();
    const float qx = x ? x->transform().localRotation().x : 0.0f;
    // Steers the tilt back towards level: raising Turn.y lowers the pitch, and the other way
    // round.
    if (qx > 0)
      Turn.y += ySpeed * dt;
    else if (qx < 0)
      Turn.y -= ySpeed * dt;
    ApplyPitch();
    return;
  }
  selfTurnTime += dt;
  if (selfTurnTime >= selfTurnTimer) selfTurn = true;
}
