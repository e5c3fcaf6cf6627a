/*
 * Switches the three effects together, only when the state changes.
 */
#include "gameplay/world/CameraPostProcessEffect.h"

void CameraPostProcessEffect::SetUnderWater(bool f) {
  if (f == isUnderWater) return;
  isUnderWater = f;
  blur.enabled = fisheye.enabled = waveAnimated.enabled = f;
}
