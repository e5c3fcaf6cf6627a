/*
 * Throws the driver figure out of the car in two stages. EjectDriver frees its bodies, pushes them
 * and starts short tweens while the figure still hangs under the car; EnableRag, half a second
 * later, detaches it, turns its colliders on and hands it to the pool. In the first-person view of
 * the player's car, EjectDriver also sets hoodTransform, which is what makes OnLateUpdate move
 * that camera after the head.
 */
#include "gameplay/car/CarManeken.h"

#include <algorithm>

#include "gameplay/car/DriverCharacter.h"
#include "platform/pool.h"
#include "platform/tween.h"
#include "platform/vehicle.h"

using namespace dm;

float CarManeken::EjectedDriverHideTime = 3;

namespace {
const EngineReset kReset([] { CarManeken::EjectedDriverHideTime = 3; });

// Tweens are killed object by object, so the walk goes down the whole hierarchy to reach those on
// the legs too.
void KillTweensBelow(GameObject* go) {
  Tween::Kill(go);
  for (Transform* child : go->transform().children()) KillTweensBelow(child->gameObject());
}
}  // namespace

VehicleCamera* CarManeken::KitCamera() {
  if (VehicleSceneManager* m = VehicleSceneManager::Instance())
    if (VehicleCamera* cam = m->activePlayerCamera.get()) return cam;
  // The scene is searched only while camera_ is empty. The manager's active camera is asked first
  // on every call, so a change of camera is followed.
  if (!camera_) camera_ = Engine::Get().FindObjectOfType<VehicleCamera>();
  return camera_.get();
}

void CarManeken::EjectDriver() {
  GameObject* figure = DriverManeken.get();
  // One ejection per figure: a second one would lift the hand points out of the car again.
  if (!figure || ejected_) return;
  ejected_ = true;
  if (GameObject* leg = leftLeg.get())
    Tween::Move(&leg->transform(), {-0.583f, 0.286f, -0.062f}, tweenTime, Space::Local);
  if (GameObject* leg = rightLeg.get())
    Tween::Move(&leg->transform(), {-0.149f, 0.286f, -0.062f}, tweenTime, Space::Local);
  if (auto* driver = figure->GetComponent<DriverCharacter>()) {
    driver->StopAnimator(tweenTime);
    driver->StopRig();
  }
  std::vector<Rigidbody*> bodies = figure->GetComponentsInChildren<Rigidbody>(true);
  // Forces do not move a kinematic body, so this comes before every AddForce below.
  for (Rigidbody* b : bodies) b->SetKinematic(false);
  Tween::Rotate(&figure->transform(), Vec3{60, 0, 0}, tweenTime, Space::Local);
  auto* car = GetComponent<VehicleController>();
  float speed = car ? car->speed : 0.0f;
  if (Rigidbody* main = rb.get()) {
    Transform& t = figure->transform();
    // The push grows with the car's speed: at 100 the factor is 2100, which makes 5250 along the
    // figure's up and 6300 along its forward; at rest it is 1600.
    main->AddForce((t.up() * 2.5f + t.forward() * 3.0f) * (speed * 5 + 1600));
  }
  if (int layer = LayerMask::NameToLayer("DriverEject"); layer >= 0)
    figure->SetLayerRecursively(layer);
  for (Rigidbody* b : bodies)
    b->AddForce({Random::Range(-100.0f, 100.0f), Random::Range(-100.0f, 300.0f),
                 Random::Range(-100.0f, 100.0f)});
  ragRoutine_ = StartRoutine(EnableRag());

  VehicleSceneManager* scene = VehicleSceneManager::Instance();
  bool player = car && scene && scene->activePlayerVehicle.get() == car;
  VehicleCamera* cam = KitCamera();
  if (player && cam && cam->cameraMode == VehicleCamera::CameraMode::FPS) {
    if (GameObject* b = body.get()) b->SetActive(false);
    if (GameObject* hood = cam->hoodCamera.get()) {
      for (dm::Joint* j : hood->GetComponents<dm::Joint>()) Destroy(j);
      if (Rigidbody* hb = hood->GetComponent<Rigidbody>()) Destroy(hb);
      hoodTransform = hood;
    }
  }
}

Routine CarManeken::EnableRag() {
  co_await WaitForSeconds(0.5);
  GameObject* figure = DriverManeken.get();
  if (!figure) co_return;
  // A tween longer than the half second would otherwise keep turning the figure and moving its
  // legs against the physics.
  KillTweensBelow(figure);
  figure->transform().SetParent(nullptr);
  for (Rigidbody* b : figure->GetComponentsInChildren<Rigidbody>(true)) b->SetKinematic(false);
  // Every collider of the figure, however its bodies are laid out.
  for (Collider* c : figure->GetComponentsInChildren<Collider>(true)) c->SetEnabled(true);
  if (auto* driver = figure->GetComponent<DriverCharacter>()) driver->StopRig();
  // Handed to the pool, which removes it (or keeps it, had it come from the pool) in time.
  dm::Pool::Return(figure, EjectedDriverHideTime);
}

void CarManeken::HideDriver() {
  if (GameObject* figure = DriverManeken.get()) figure->SetActive(false);
}

void CarManeken::OnUpdate() {
  GameObject* h = helm.get();
  if (!h) return;
  VehicleCamera* cam = KitCamera();
  if (!cam) return;
  bool show = cam->cameraMode != VehicleCamera::CameraMode::FPS;
  if (h->activeSelf() != show) h->SetActive(show);
}

void CarManeken::OnLateUpdate() {
  GameObject* hood = hoodTransform.get();
  GameObject* h = head.get();
  if (!hood || !h) return;
  Vec3 target = h->transform().position();
  if (Time::timeScale() == 1) {
    hood->transform().SetPosition(target);
  } else {
    // At any other time scale the camera drifts in real time: a frame of 0.03 s closes 1% of the
    // gap, and the clamp keeps a frame over 3 s from overshooting.
    float k = std::clamp(Time::unscaledDeltaTime() / 3, 0.0f, 1.0f);
    hood->transform().SetPosition(Vec3::Lerp(hood->transform().position(), target, k));
  }
}
