// The match camera's shake: its length and strength by impact, on top of wherever the kit camera
// puts the camera, and never left behind.
#include "gameplay/world/CameraShake.h"
#include "platform/camera.h"
#include "tests/support/engine_fixture.h"

namespace {

using dm::Vec3;

// Puts its camera at one spot every late frame, as the kit camera does behind the car.
struct Placer : dm::Component {
  Vec3 spot{0, 2, -6};
  bool active = true;
  void OnLateUpdate() override {
    if (active) transform()->SetPosition(spot);
  }
};

class CameraShakeTest : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    camGo = dm::CreateObject("MainCamera");
    camGo->tag = "MainCamera";
    camGo->AddComponent<dm::Camera>();
    placer = camGo->AddComponent<Placer>();
    shake = camGo->AddComponent<CameraShake>();
    Frames(1);
  }
  dm::GameObject* camGo = nullptr;
  Placer* placer = nullptr;
  CameraShake* shake = nullptr;
};

TEST_F(CameraShakeTest, LengthAndStrengthGrowWithTheImpactUpToASecondAndThirtyCentimetres) {
  struct Case {
    float impact, duration, amplitude;
  } cases[] = {{3, 0.432f, 0.0585f}, {10, 1, 0.3f}, {1, 0.016f, 0.0065f}, {0, 0, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.impact);
    EXPECT_NEAR(CameraShake::Duration(c.impact, 0.8f), c.duration, 1e-6f);
    EXPECT_NEAR(CameraShake::Amplitude(c.impact, 1.3f), c.amplitude, 1e-6f);
  }
  EXPECT_EQ(CameraShake::Instance.get(), shake);
  EXPECT_EQ(shake->cam.get(), camGo->GetComponent<dm::Camera>());
}

TEST_F(CameraShakeTest, TheShakeRidesOnTheKitCamerasPlaceAndEndsExactlyThere) {
  shake->ShakeCamera(10);
  EXPECT_TRUE(shake->shaking());
  float furthest = 0;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    float off = Vec3::Distance(camGo->transform().position(), placer->spot);
    furthest = std::max(furthest, off);
    EXPECT_LE(off, 0.3f * 1.7321f + 1e-4f);
  }
  EXPECT_GT(furthest, 0.01f) << "it shook";
  engine().RunFor(1);
  EXPECT_FALSE(shake->shaking());
  EXPECT_LT(Vec3::Distance(camGo->transform().position(), placer->spot), 1e-5f);

  // A camera nobody places (the fly-over's) comes back where it was: offsets never add up.
  placer->active = false;
  camGo->transform().SetPosition({5, 5, 5});
  shake->ShakeCamera(10);
  engine().RunFor(1.2);
  EXPECT_LT(Vec3::Distance(camGo->transform().position(), {5, 5, 5}), 1e-4f);
}

TEST_F(CameraShakeTest, SwitchedOffItDoesNotShakeAndPutsTheCameraBack) {
  placer->active = false;
  camGo->transform().SetPosition({1, 1, 1});
  shake->ShakeCamera(10);
  Frames(5);
  shake->SetEnabled(false);
  EXPECT_LT(Vec3::Distance(camGo->transform().position(), {1, 1, 1}), 1e-5f);
  EXPECT_FALSE(shake->shaking());
  shake->ShakeCamera(10);
  EXPECT_FALSE(shake->shaking());
  shake->SetEnabled(true);
  shake->ShakeCamera(0);
  shake->ShakeCamera(-2);
  EXPECT_FALSE(shake->shaking()) << "no impact, no shake";
  Frames(5);
  EXPECT_EQ(camGo->transform().position(), (Vec3{1, 1, 1}));
}

}  // namespace
