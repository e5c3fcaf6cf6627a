// A test driver: flags set from outside become the animator's looks back and its hit and shift
// triggers.
#pragma once

#include "platform/animation.h"
#include "platform/engine.h"

class TmpDriverControl : public dm::Component {
 public:
  dm::Ref<dm::Animator> animator;
  bool backRight = false, backLeft = false, hit = false, shift = false;

  void OnUpdate() override;
};
