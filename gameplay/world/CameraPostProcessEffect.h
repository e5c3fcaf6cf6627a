// The camera's underwater look: its three image effects switched together.
#pragma once

#include "gameplay/world/UnderwaterEffect.h"
#include "platform/engine.h"

class CameraPostProcessEffect : public dm::Component {
 public:
  UnderwaterEffect blur, fisheye, waveAnimated;
  bool isUnderWater = false;
  void SetUnderWater(bool f);
};
