#include "gameplay/world/CameraManager.h"

#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/RaceManager.h"
#include "gameplay/modes/RaceSettings.h"
#include "platform/camera.h"
#include "state/SessionData.h"

using namespace dm;

Ref<CameraWaypoints> CameraWaypoints::Instance;
Ref<CameraManager> CameraManager::Instance;

namespace {
void ForgetCameras() {
  CameraWaypoints::Instance.reset();
  CameraManager::Instance.reset();
}
// A new engine starts with no match cameras.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetCameras), true);

VehicleCamera* KitCamera() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  return vsm ? vsm->activePlayerCamera.get() : nullptr;
}
void HangCamera(VehicleCamera* cam, GameObject* parent) {
  if (!cam || !parent) return;
  Transform* t = cam->transform();
  t->SetParent(&parent->transform(), false);
  t->SetLocalPosition(Vec3::Zero());
  t->SetLocalEulerAngles(Vec3::Zero());
}
bool IsRace() {
  SessionData* s = SessionData::Instance();
  return s->MultiplayerMode ? s->multiMode == SessionData::MultiMode::Race
                            : s->singleMode == SessionData::SingleMode::Race;
}
}  // namespace

void CameraWaypoints::OnCreate() {
  if (!Instance) Instance = this;
  if (wps.empty())
    for (Transform* c : transform()->children()) wps.push_back(c->gameObject());
}

// ---------------------------------------------------------------------------------------------

void CameraFly::OnCreate() {
  indexFrom = 0;
  indexTo = 1;
  SetupLeg();
}

void CameraFly::SetupLeg() {
  int n = static_cast<int>(wps.size());
  if (n == 0) return;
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
    int at[3] = {0, n / 3, 2 * n / 3};
    for (int i = 0; i < 3; ++i) {
      GameObject* wp = wps[i].get();
      GameObject* gate = c->checkpoints[at[i]].get();
      if (!wp || !gate) continue;
      Transform& cp = gate->transform();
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

// ---------------------------------------------------------------------------------------------

void CameraGameOver::OnStart() {
  isRace = IsRace();
}

void CameraGameOver::SetTransform() {
  RaceManager* rm = RaceManager::instance();
  if (IsRace() && rm && rm->checkPointContainer) {
    Transform* spot = rm->checkPointContainer->StartPoint(5);
    if (GameObject* np = newParent.get(); np && spot) np->transform().SetParent(spot, false);
  } else if (GameObject* t = target.get()) {
    transform()->SetParent(&t->transform());
  }
}

void CameraGameOver::OnLateUpdate() {
  GameObject* t = target.get();
  if (isRace || !t) return;
  transform()->SetPosition(t->transform().position());
  transform()->SetRotation(t->transform().rotation());
  transform()->SetLocalEulerAngles({0, transform()->localEulerAngles().y, 0});
}

// ---------------------------------------------------------------------------------------------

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
    over->target = car ? car->gameObject() : nullptr;
    over->SetTransform();
  }
  VehicleCamera* cam = KitCamera();
  if (!cam) return;
  cam->SetMode(VehicleCamera::CameraMode::GAMEOVER);
  if (over) HangCamera(cam, IsRace() ? over->newParent.get() : over->camParent.get());
}

// ---------------------------------------------------------------------------------------------

void CameraPostProcessEffect::SetUnderWater(bool f) {
  if (f == isUnderWater) return;
  isUnderWater = f;
  blur.enabled = fisheye.enabled = waveAnimated.enabled = f;
}

void LookAtPlayer::FindTarget() {
  if (Camera* main = Camera::main()) target = main->gameObject();
  if (auto* p = GetComponent<ui::Panel>()) {
    cg = p;
    isFader = true;
  }
}

void LookAtPlayer::OnStart() {
  FindTarget();
}

void LookAtPlayer::OnUpdate() {
  if (!target) FindTarget();
  GameObject* t = target.get();
  if (!t) return;
  transform()->LookAt(t->transform().position());
  if (!isFader) return;
  Vec3 delta = t->transform().position() - transform()->position();
  float mn = minFadeDistance * minFadeDistance, mx = maxFadeDistance * maxFadeDistance;
  d = std::clamp(Vec3::Dot(delta, delta), mn, mx);
  if (ui::Panel* p = cg.get()) p->alpha = mn / d;
}
