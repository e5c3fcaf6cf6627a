// The camera: which one is the main camera.
#include "platform/camera.h"

#include "tests/support/engine_fixture.h"

using namespace dm;

namespace {

using CameraTest = dmtest::EngineTest;

// The main camera is the first made of the enabled ones tagged "MainCamera", whichever was
// switched on last (a garage view turned off and on again stays behind the race camera).
TEST_F(CameraTest, TheMainCameraIsTheFirstMadeAmongTheEnabledOnes) {
  auto make = [](const char* name, const char* tag) {
    GameObject* g = CreateObject(name);
    g->tag = tag;
    return g->AddComponent<Camera>();
  };
  Camera* other = make("Minimap", "Untagged");
  Camera* first = make("RaceCamera", "MainCamera");
  Camera* second = make("GarageCamera", "MainCamera");
  EXPECT_EQ(Camera::main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  first->SetEnabled(true);
  EXPECT_EQ(Camera::main(), first);
  second->gameObject()->SetActive(false);
  second->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), first);
  (void)other;
}

}  // namespace
