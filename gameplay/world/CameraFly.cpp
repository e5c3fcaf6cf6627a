/*
 * Flies the camera around a closed loop of waypoints, one leg at a time. FindWaypoints chooses the
 * points, SetupLeg aims the tween at the current pair, and OnUpdate advances the pair and adds the
 * slow turn.
 */
#include "gameplay/world/CameraFly.h"

#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "gameplay/world/CameraWaypoints.h"

using namespace dm;

void CameraFly::OnCreate() {
  indexFrom = 0;
  indexTo = 1;
  SetupLeg();
}

void CameraFly::SetupLeg() {
  int n = static_cast<int>(wps.size());
  if (n == 0) return;
  // The list may have changed length since the indices were set; with one waypoint both become 0.
  indexFrom %= n;
  indexTo %= n;
  currentFrom = wps[indexFrom];
  currentTo = wps[indexTo];
  ui::TweenTransform* tween = cam.get();
  if (!tween || !currentFrom || !currentTo) return;
  tween->from = currentFrom;
  tween->to = currentTo;
  float dist =
      Vec3::Distance(currentFrom->transform().position(), currentTo->transform().position());
  // A leg of 30 units at speed 1 gets a duration of 30, of which timeToSwitch lets the first 3 s
  // play.
  tween->duration = speed > 0 ? dist / speed : 0;
  tween->ResetToBeginning();
}

void CameraFly::FindWaypoints() {
  if (CameraWaypoints* cw = CameraWaypoints::Instance.get()) {
    wps = cw->wps;
  } else if (RaceManager* rm = RaceManager::instance()) {
    cpc = rm->currentSettings ? rm->currentSettings->checkPointContainer : rm->checkPointContainer;
    CheckPointsContainer* c = cpc.get();
    if (!c || c->checkpoints.empty() || wps.size() < 3) return;
    int n = static_cast<int>(c->checkpoints.size());
    // Gates are taken a third of the course apart: 12 gates give 0, 4 and 8.
    int at[3] = {0, n / 3, 2 * n / 3};
    for (int i = 0; i < 3; ++i) {
      GameObject* wp = wps[i].get();
      GameObject* gate = c->checkpoints[at[i]].get();
      if (!wp || !gate) continue;
      Transform& cp = gate->transform();
      // The offset is added in world axes, while the tilt below is applied in the gate's own
      // frame.
      wp->transform().SetPosition(cp.position() + cameraOffset);
      wp->transform().SetRotation(cp.rotation() * Quat::Euler(cameraRotation));
    }
  } else {
    return;
  }
  indexFrom = 0;
  indexTo = 1;
  SetupLeg();
}

void CameraFly::OnUpdate() {
  int n = static_cast<int>(wps.size());
  if (n == 0) return;
  switchTimer += Time::deltaTime();
  if (switchTimer >= timeToSwitch) {
    indexFrom = (indexFrom + 1) % n;
    indexTo = (indexTo + 1) % n;
    SetupLeg();
    switchTimer = 0;
  }
  ui::TweenTransform* tween = cam.get();
  GameObject* from = currentFrom.get();
  if (!tween || !from) return;
  Vec3 pivot = from->transform().position() + from->transform().forward() * 5;
  Quat q = Quat::AngleAxis(rotationSpeed * Time::deltaTime(), Vec3::Up());
  Transform* t = tween->transform();
  t->SetPosition(pivot + q * (t->position() - pivot));
  t->SetRotation(q * t->rotation());
}
