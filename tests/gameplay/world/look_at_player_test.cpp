// A world label that faces the main camera and fades with its distance.
#include "gameplay/world/LookAtPlayer.h"
#include "platform/camera.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using LookAtPlayerTest = EngineTest;

TEST_F(LookAtPlayerTest, ALabelFindsTheMainCameraAndFadesWithDistance) {
  dm::GameObject* camGo = dm::CreateObject("Main");
  camGo->tag = "MainCamera";
  camGo->AddComponent<dm::Camera>();
  dm::GameObject* label = dm::CreateObject("Label");
  label->transform().SetPosition({0, 0, 40});
  label->AddComponent<dm::ui::Panel>();
  auto* look = label->AddComponent<LookAtPlayer>();
  Frames(2);
  EXPECT_EQ(look->target.get(), camGo);
  // (20 / 40) squared: the alpha falls with the square of the distance past the near limit.
  EXPECT_NEAR(label->GetComponent<dm::ui::Panel>()->alpha, 0.25f, 1e-4f);
  EXPECT_NEAR(label->transform().forward().z, -1, 1e-4f) << "it faces the camera";
}

}  // namespace
}  // namespace dmtest
