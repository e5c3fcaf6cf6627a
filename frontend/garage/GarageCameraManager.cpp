/*
 * Glides the garage camera between viewpoints and moves the car parts each view shows off. A glide
 * records the camera's present pose in cameraTempTransform and tweens from there to a destination
 * node. Glides to a viewpoint first detach the camera from its parent; only a glide to the base
 * ends by attaching it to cameraBase, which toBase_ remembers until the tween finishes. Hood,
 * wheels and exhaust flames are set from currentCarCameras, and without it they are left alone.
 */
#include "frontend/garage/GarageCameraManager.h"

#include "platform/tween.h"

using namespace dm;

Ref<GarageCameraManager> GarageCameraManager::Instance;

namespace {
void ForgetCamera() {
  GarageCameraManager::Instance.reset();
}
[[maybe_unused]] const bool kResetRegistered = (RegisterEngineReset(&ForgetCamera), true);

void SetPose(GameObject* go, Vec3 p, Quat q) {
  if (go) go->transform().SetPositionAndRotation(p, q);
}

GameObject* At(const std::vector<Ref<GameObject>>& list, int i) {
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(i)].get();
}

// The last request wins: a part's turn replaces the one still running.
void TurnTo(GameObject* part, Quat to) {
  if (!part) return;
  Tween::Kill(part);
  Tween::Rotate(&part->transform(), to, GarageCameraManager::kPartTurnSeconds, Space::World)
      .SetRealTime();
}
}  // namespace

void GarageCameraManager::OnCreate() {
  Instance = this;
  if (ui::TweenTransform* t = cameraTransform.get())
    t->onFinished.Add(this, [this] { GlideEnded(); });
}

GameObject* GarageCameraManager::Camera() const {
  return cameraTransform ? cameraTransform->gameObject() : nullptr;
}

void GarageCameraManager::Detach() {
  GameObject* cam = Camera();
  if (!cam) return;
  // Without a parent the camera counts as away for CameraControl, which then ignores drags during
  // the glide.
  cam->transform().SetParent(nullptr, true);
  SetPose(cameraTempTransform.get(), cam->transform().position(), cam->transform().rotation());
}

void GarageCameraManager::Play(GameObject* destination) {
  ui::TweenTransform* t = cameraTransform.get();
  if (!t || !destination) return;
  t->from = cameraTempTransform;
  t->to = destination;
  // The tween is reused for every glide, so it is rewound before playing again.
  t->ResetToBeginning();
  t->PlayForward();
}

void GarageCameraManager::GlideToViewpoint(GameObject* viewpoint) {
  GameObject* dest = cameraDestTransform.get();
  if (!viewpoint || !dest) return;
  // Cancels a pending return, so a base glide interrupted by this one does not attach the camera
  // when the tween ends.
  toBase_ = false;
  Detach();
  // Takes the car's height off the viewpoint: a car at 0.5 and a viewpoint at 1.5 give a
  // destination at 1.0.
  const float carHeight = currentCar ? currentCar->transform().position().y : 0.0f;
  SetPose(dest, viewpoint->transform().position() - Vec3::Up() * carHeight,
          viewpoint->transform().rotation());
  Play(dest);
}

void GarageCameraManager::GlideEnded() {
  if (!toBase_) return;
  toBase_ = false;
  // Back at the base view the camera rejoins the orbit rig, so the player can turn it again.
  GameObject* cam = Camera();
  GameObject* base = cameraBase.get();
  if (!cam || !base) return;
  cam->transform().SetParent(&base->transform(), false);
  cam->transform().SetLocalPosition({});
  cam->transform().SetLocalRotation(Quat::Identity());
}

void GarageCameraManager::TweenToStats(int i) {
  // Stat 2 uses the base view with every part at rest; 0 opens the hood, 1 turns the wheels and 3
  // lights the exhausts. Each call also puts the other parts back.
  if (i == 2) {
    TweenToBase();
    return;
  }
  GarageCameraPositions* positions = currentCarCameras.get();
  if (positions) GlideToViewpoint(At(positions->camStats, i));
  RotateHood(i == 0);
  RotateWheels(i == 1);
  PreviewNitro(i == 3);
}

void GarageCameraManager::TweenToCustomization(int i) {
  if (GarageCameraPositions* positions = currentCarCameras.get())
    GlideToViewpoint(At(positions->camCustomizes, i));
}

void GarageCameraManager::TweenToCustomization(GameObject* to) {
  if (!to) return;
  toBase_ = false;
  Detach();
  Play(to);
}

void GarageCameraManager::TweenToRotation() {
  GameObject* cam = Camera();
  GameObject* parent = cameraRotationParent.get();
  if (!cam || !parent) return;
  toBase_ = false;
  // Unlike Detach, this leaves the camera with a parent, and with toBase_ cleared it stays under
  // that parent when the glide ends.
  cam->transform().SetParent(&parent->transform(), true);
  SetPose(cameraTempTransform.get(), cam->transform().position(), cam->transform().rotation());
  Play(parent);
  ResetTransforms();
}

void GarageCameraManager::TweenToBase() {
  TweenToCustomization(cameraBase.get());
  // Set after the call, because TweenToCustomization clears it.
  toBase_ = true;
  ResetTransforms();
}

void GarageCameraManager::ResetTransforms() {
  RotateHood(false);
  RotateWheels(false);
  PreviewNitro(false);
}

void GarageCameraManager::RotateHood(bool openHood) {
  GarageCameraPositions* p = currentCarCameras.get();
  GameObject* hood = p ? p->hood.get() : nullptr;
  if (!hood) return;
  // Built from the stored rest rotation, not the current one, so repeated calls never add up.
  TurnTo(hood, openHood ? p->defaultHoodRotation * Quat::Euler(p->hoodAngle, 0, 0)
                        : p->defaultHoodRotation);
}

void GarageCameraManager::RotateWheels(bool openWheels) {
  GarageCameraPositions* p = currentCarCameras.get();
  if (!p) return;
  for (size_t k = 0; k < p->wheels.size(); ++k) {
    // Both lists are read with the same index, so there must be a rest rotation for each wheel.
    const Quat rest = p->defaultWheelsRotations[k];
    TurnTo(p->wheels[k].get(), openWheels ? rest * Quat::Euler(0, p->wheelAngle, 0) : rest);
  }
}

void GarageCameraManager::PreviewNitro(bool flag) {
  GarageCameraPositions* p = currentCarCameras.get();
  if (!p) return;
  for (const Ref<VehicleExhaust>& ref : p->GetExhausts())
    if (VehicleExhaust* e = ref.get()) {
      // The component is disabled for either flag; flameOn alone carries the preview state.
      e->SetEnabled(false);
      e->flameOn = flag;
    }
}
