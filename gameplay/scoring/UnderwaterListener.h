// Seconds with the player's camera under water.
#pragma once

#include "gameplay/scoring/FloatListener.h"

class CameraPostProcessEffect;

class UnderwaterListener : public FloatListener {
 public:
  float totalTime = 0;
  dm::Ref<CameraPostProcessEffect> effect;

  // Takes the effect from the kit player camera's actual camera.
  void SetCam();
  void OnUpdate() override;

 protected:
  float& Total() override { return totalTime; }
};
