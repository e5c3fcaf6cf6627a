/*
 * Animates the seated figure from its car's state and hands it over to the ejection. Each frame
 * OnUpdate puts the steering IK targets on the wheel's hand points, derives smoothed steering,
 * reversing, impact and gear values, passes them to the animator, and lets ChooseHands pick a pose
 * per hand. MoveLeftHand and MoveRightHand turn a changed pose into weight tweens. StopAnimator
 * sets isEject, which ends the pose choice but not the target following; StopRig then switches off
 * the animator, which ends both.
 */
#include "gameplay/car/DriverCharacter.h"

#include <algorithm>
#include <cmath>

#include "gameplay/car/SteeringWheel.h"

using namespace dm;

VehicleController* DriverCharacter::CarController() {
  // Cached: an ejected figure flying free still belongs to its car while that car exists.
  if (!car_) car_ = GetComponentInParent<VehicleController>();
  return car_.get();
}

bool DriverCharacter::Reversing(bool wasReversing, float forwardSpeed) {
  if (forwardSpeed <= -2) return true;
  if (forwardSpeed > -1) return false;
  return wasReversing;
}

// Reversing with the wheel within 0.05 of straight puts the right hand back, steering further
// negative puts the left one back instead, and steering further positive leaves both on the wheel.
// A gear change overrides the right hand last: reversing with steer 0 and gear 1 gives left 0,
// right 2.
DriverCharacter::Hands DriverCharacter::ChooseHands(bool reversing, float steer, float gear) {
  Hands h;
  if (reversing) {
    if (std::fabs(steer) <= 0.05f) {
      h = {0, 1};
    } else if (steer < -0.05f) {
      h = {1, 0};
    }
  }
  if (gear > 0.5f) h.right = 2;
  return h;
}

void DriverCharacter::OnStart() {
  VehicleController* car = CarController();
  if (!car) return;
  if (SteeringWheel* wheel = car->GetComponentInChildren<SteeringWheel>(true)) {
    leftSteer = wheel->ikLeft;
    rightSteer = wheel->ikRight;
  }
}

namespace {
void Follow(TwoBoneIKConstraint* c, GameObject* point) {
  if (!c || !point) return;
  if (GameObject* target = c->data.target.get())
    target->transform().SetPositionAndRotation(point->transform().position(),
                                               point->transform().rotation());
}
}  // namespace

void DriverCharacter::OnUpdate() {
  VehicleController* car = CarController();
  if (!car) {
    // The car is gone from under a seated figure: out of sight, out of the way.
    transform()->SetPosition({0, -1000, 0});
    return;
  }
  Animator* anim = animator.get();
  if (!anim || !anim->enabled()) return;
  // Done before the isEject test, so that after StopAnimator the hands still follow the points as
  // they lift away.
  Follow(handLeftSteer.get(), leftSteer.get());
  Follow(handRightSteer.get(), rightSteer.get());
  if (isEject) return;

  float dt = Time::deltaTime();
  // Closes a share of the gap per frame, 10% at dt 0.02; the clamp keeps a frame longer than 0.2 s
  // from overshooting.
  steerInput += (car->steerInput - steerInput) * std::clamp(dt * 5, 0.0f, 1.0f);
  Vec3 velocity = car->rigid() ? car->rigid()->velocity() : Vec3::Zero();
  directionInput = car->transform()->InverseTransformDirection(velocity).z;
  reversing = Reversing(reversing, directionInput);
  // A hit sets this to 1 and it falls by 5 per second, so the danger flag below stays up for about
  // 0.1 s.
  impactInput = std::clamp(impactInput - 5 * dt, 0.0f, 1.0f);
  gearInput = car->changingGear ? 1.0f : std::clamp(gearInput - 5 * dt, 0.0f, 1.0f);

  if (!driverReversingParameter.empty()) anim->SetBool(driverReversingParameter, reversing);
  if (!driverDangerParameter.empty()) anim->SetBool(driverDangerParameter, impactInput > 0.5f);
  if (!driverShiftingGearParameter.empty())
    anim->SetBool(driverShiftingGearParameter, gearInput > 0.5f);
  if (!driverSteeringParameter.empty()) anim->SetFloat(driverSteeringParameter, steerInput);

  Hands h = ChooseHands(reversing, steerInput, gearInput);
  MoveLeftHand(h.left);
  MoveRightHand(h.right);
}

void DriverCharacter::OnCollisionEnter(const Collision& c) {
  if (c.relativeVelocity.Length() >= 2.5f) impactInput = 1;
}

namespace {
TweenHandle Weight(const Object* owner, TweenHandle& old, TwoBoneIKConstraint* c, float to,
                   float duration) {
  // The old tween must end first, or two tweens would pull the same weight towards different
  // values.
  old.Kill();
  if (!c) return {};
  Ref<TwoBoneIKConstraint> ref = c;
  return Tween::Float(
      owner, [ref] { return ref ? ref->weight : 0.0f; },
      [ref](float v) {
        if (ref) ref->weight = v;
      },
      to, duration);
}
}  // namespace

void DriverCharacter::MoveRightHand(int pose) {
  // OnUpdate asks for a pose every frame; without this return the tweens would restart each time.
  if (pose == rightHand) return;
  rightHand = pose;
  handRightSteerTween =
      Weight(this, handRightSteerTween, handRightSteer.get(), pose == 0 ? 1.0f : 0.0f, tweenTime);
  handRightBackTween =
      Weight(this, handRightBackTween, handRightBack.get(), pose == 1 ? 1.0f : 0.0f, tweenTime);
  handRightShiftTween =
      Weight(this, handRightShiftTween, handRightShift.get(), pose == 2 ? 1.0f : 0.0f, tweenTime);
}

void DriverCharacter::MoveLeftHand(int pose) {
  if (pose == leftHand) return;
  leftHand = pose;
  handLeftSteerTween =
      Weight(this, handLeftSteerTween, handLeftSteer.get(), pose == 0 ? 1.0f : 0.0f, tweenTime);
  handLeftBackTween =
      Weight(this, handLeftBackTween, handLeftBack.get(), pose == 1 ? 1.0f : 0.0f, tweenTime);
}

void DriverCharacter::StopAnimator(float duration) {
  isEject = true;
  const Vec3 lifted[2] = {{-2.27f, 2.62f, 3.29f}, {0.63f, 2.62f, 3.29f}};
  GameObject* points[2] = {leftSteer.get(), rightSteer.get()};
  for (int i = 0; i < 2; ++i) {
    GameObject* p = points[i];
    // Once the points hang one level higher, the local targets below count from that new parent.
    if (!p) continue;
    // Out of the wheel, so the hands no longer turn with it.
    if (Transform* parent = p->transform().parent()) p->transform().SetParent(parent->parent());
    Tween::Move(&p->transform(), lifted[i], duration, Space::Local);
  }
  // Pose 0 gives the steering constraints full weight, so hands that were back or on the gear
  // stick also go to the lifted points.
  MoveRightHand(0);
  MoveLeftHand(0);
}

void DriverCharacter::StopRig() {
  if (Animator* anim = animator.get()) anim->SetEnabled(false);
  RigBuilder* builder = GetComponent<RigBuilder>();
  if (!builder) builder = GetComponentInChildren<RigBuilder>(true);
  if (builder && !builder->layers.empty())
    if (Rig* rig = builder->layers.front().rig.get()) rig->weight = 0;
}
