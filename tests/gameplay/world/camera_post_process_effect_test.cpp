// The camera's underwater look: three image effects switched together.
#include "gameplay/world/CameraPostProcessEffect.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using CameraPostProcessEffectTest = EngineTest;

TEST_F(CameraPostProcessEffectTest, UnderwaterEffectsSwitchTogether) {
  auto* fx = dm::CreateObject("Main")->AddComponent<CameraPostProcessEffect>();
  // Setting it twice shows that the call sets a state and does not toggle one. The && needs all
  // three effects on and the || needs all three off, so a single effect left behind fails one of
  // them.
  fx->SetUnderWater(true);
  fx->SetUnderWater(true);
  EXPECT_TRUE(fx->isUnderWater);
  EXPECT_TRUE(fx->blur.enabled && fx->fisheye.enabled && fx->waveAnimated.enabled);
  fx->SetUnderWater(false);
  EXPECT_FALSE(fx->isUnderWater);
  EXPECT_FALSE(fx->blur.enabled || fx->fisheye.enabled || fx->waveAnimated.enabled);
}

}  // namespace
}  // namespace dmtest
