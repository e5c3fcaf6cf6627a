// The seated driver: steers with the car, looks back when reversing, reaches for the gear stick,
// flinches on impacts; its hands move between poses through five two-bone IK constraints whose
// weights are tweened.
#pragma once

#include <string>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/vehicle.h"

class DriverCharacter : public dm::Component {
 public:
  // The car among the figure's parents (cached once found).
  dm::VehicleController* CarController();

  dm::Ref<dm::Animator> animator;
  std::string driverSteeringParameter, driverShiftingGearParameter, driverDangerParameter,
      driverReversingParameter;
  float steerInput = 0;
  float directionInput = 0;  // the car's forward speed in its own axes, m/s
  bool reversing = false;
  float impactInput = 0;  // 0..1 flinch
  float gearInput = 0;    // 0..1 shifting
  dm::Ref<dm::TwoBoneIKConstraint> handLeftSteer, handLeftBack, handRightSteer, handRightBack,
      handRightShift;
  dm::Ref<dm::GameObject> leftSteer, rightSteer;  // the wheel's hand points
  dm::TweenHandle handRightSteerTween, handRightBackTween, handRightShiftTween, handLeftSteerTween,
      handLeftBackTween;
  int rightHand = 0;  // 0 wheel, 1 seat back, 2 gear stick
  float tweenTime = 0.1f;
  int leftHand = 0;  // 0 wheel, 1 seat back
  bool isEject = false;

  // Poses of both hands for a frame: what the figure does with them.
  struct Hands {
    int left = 0, right = 0;
    bool operator==(const Hands&) const = default;
  };
  // Looking back starts at -2 m/s or less and ends above -1 m/s; in between it keeps on.
  static bool Reversing(bool wasReversing, float forwardSpeed);
  static Hands ChooseHands(bool reversing, float steer, float gear);

  // The ejection: the wheel's hand points are lifted out of the wheel and the hands follow.
  void StopAnimator(float tweenTime);
  void StopRig();
  void MoveRightHand(int pose);
  void MoveLeftHand(int pose);

  void OnStart() override;
  void OnUpdate() override;
  void OnCollisionEnter(const dm::Collision& c) override;

 private:
  dm::Ref<dm::VehicleController> car_;
};
