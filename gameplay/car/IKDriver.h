// A simpler driver: the animator's IK pass pins hands and feet to fixed points of the car.
#pragma once

#include "platform/animation.h"
#include "platform/engine.h"

class IKDriver : public dm::Component, public dm::AnimatorIKReceiver {
 public:
  dm::Ref<dm::Animator> animator;
  dm::Ref<dm::GameObject> rightHandIKPostion, leftHandIKPosition, RightFootIKPostion,
      LeftFootIKPostion;

  void OnAnimatorIK(int layerIndex) override;
};
