/*
 * Checks how the garage camera travels between viewpoints and what it does to the car on the way.
 * GarageCameraManager takes the camera off its rig, glides it to a viewpoint and plays a preview
 * on the hood, wheels or exhaust. CameraControl turns the rig when the player drags, which works
 * only while the camera is parented to it. The viewpoints, parts and resting rotations come from
 * the positions object of the car on show. Movement needs frames, so the tests run some between an
 * order and its check.
 */
#include "frontend/garage/CameraControl.h"
#include "frontend/garage/GarageCameraManager.h"
#include "frontend/garage/GarageCameraPositions.h"
#include "frontend/garage/GarageManager.h"
#include "platform/vehicle.h"
#include "tests/frontend/garage/garage_screen.h"

using namespace dm;
namespace drv = dm::ui::driver;

namespace {

class GarageCameraTest : public dmtest::GarageScreen {
 protected:
  // The base set-up must come first. Opening the page here means that each test starts with the
  // camera at its base on the rig.
  void SetUp() override {
    GarageScreen::SetUp();
    Open();
  }
  GarageCameraManager* Cam() { return GarageCameraManager::Instance.get(); }
  GameObject* Camera() { return Cam()->cameraTransform->gameObject(); }
  // Read from the manager on each call, because showing another car brings that car's own
  // positions.
  GarageCameraPositions* Positions() { return Cam()->currentCarCameras.get(); }
  CameraControl* Rig() { return drv::Get<CameraControl>("Showroom/CameraRig"); }
  // Rotations are compared as the angle between them, with half a degree allowed for rounding in
  // the tween.
  static bool Near(Quat a, Quat b) { return Quat::Angle(a, b) < 0.5f; }
  // Counts 60 frames to the second and adds two, so that a tween of the same length has surely
  // ended: 3 seconds are 182 frames.
  void Seconds(float s) { Frames(static_cast<int>(s * 60) + 2); }
  VehicleExhaust* Exhaust() { return Positions()->GetExhausts().at(0).get(); }
};

TEST_F(GarageCameraTest, EachStatGlidesToItsViewAndPreviewsItOnTheCar) {
  GarageCameraPositions* p = Positions();
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->hood);
  ASSERT_TRUE(p->wheels[0] && p->wheels[1]);
  // The resting rotations are copied before anything moves, since every preview is an offset from
  // them and must return to them.
  const Quat hoodRest = p->defaultHoodRotation;
  const Quat wheelRest = p->defaultWheelsRotations[0];

  Cam()->TweenToStats(0);
  EXPECT_EQ(Camera()->transform().parent(), nullptr) << "the glide takes the camera off the rig";
  // The destination is the engine's viewpoint lowered by the car's height.
  GameObject* view = p->camStats[0].get();
  const float carY = Cam()->currentCar->transform().position().y;
  const Vec3 dest = view->transform().position() - Vec3::Up() * carY;
  EXPECT_LT((Cam()->cameraDestTransform->transform().position() - dest).Length(), 1e-4f);
  Seconds(3);
  EXPECT_LT((Camera()->transform().position() - dest).Length(), 1e-4f);
  EXPECT_TRUE(Near(p->hood->transform().rotation(), hoodRest * Quat::Euler(p->hoodAngle, 0, 0)));

  // Engine to brake: the hood closes while the wheels turn, both at once.
  Cam()->TweenToStats(1);
  // This stops about halfway through. The hood has not yet closed and the wheels have already left
  // their rest, which could not both hold if one waited for the other.
  Seconds(1.5f);
  EXPECT_FALSE(Near(p->hood->transform().rotation(), hoodRest));
  EXPECT_FALSE(Near(p->wheels[0]->transform().rotation(), wheelRest));
  // Together with the wait before, this passes three seconds, by which time both movements have
  // ended.
  Seconds(1.6f);
  EXPECT_TRUE(Near(p->hood->transform().rotation(), hoodRest));
  EXPECT_TRUE(
      Near(p->wheels[0]->transform().rotation(), wheelRest * Quat::Euler(0, p->wheelAngle, 0)));

  Cam()->TweenToStats(3);
  // No frame has run since the order, so the flame is lit at once and not by a tween.
  EXPECT_TRUE(Exhaust()->flameOn);
  EXPECT_FALSE(Exhaust()->enabled()) << "the preview, not the car's nitro, drives the flame";

  // Durability is the base view, with every preview undone.
  Cam()->TweenToStats(2);
  Seconds(3.1f);
  EXPECT_TRUE(Near(p->wheels[0]->transform().rotation(), wheelRest));
  EXPECT_TRUE(Near(p->hood->transform().rotation(), hoodRest));
  EXPECT_FALSE(Exhaust()->flameOn);
}

TEST_F(GarageCameraTest, TheCameraRejoinsTheRigAfterGlidingBackSoDragsTurnItAgain) {
  GameObject* base = Cam()->cameraBase.get();
  ASSERT_EQ(Camera()->transform().parent(), &base->transform());
  ASSERT_TRUE(drv::Drag(Gui("Drag"), {100, 0}));
  Frames(1);
  // Only a change from the base yaw matters here. It gives the later glide something to reset.
  const float turned = Rig()->Turn.x;
  EXPECT_NE(turned, CameraControl::kBaseYaw);

  Cam()->TweenToStats(0);
  Frames(2);
  // Away on a glide the rig holds its base yaw and ignores drags.
  ASSERT_TRUE(drv::Drag(Gui("Drag"), {100, 0}));
  Frames(1);
  EXPECT_FLOAT_EQ(Rig()->Turn.x, CameraControl::kBaseYaw);

  // The camera becomes a child of the base again only at the end of the glide, so a second is run
  // before the parent is checked.
  Cam()->TweenToBase();
  Seconds(1);
  EXPECT_EQ(Camera()->transform().parent(), &base->transform());
  EXPECT_LT((Camera()->transform().position() - base->transform().position()).Length(), 0.001f);
  ASSERT_TRUE(drv::Drag(Gui("Drag"), {100, 0}));
  Frames(1);
  EXPECT_GT(Rig()->Turn.x, CameraControl::kBaseYaw) << "drags work again";
}

TEST_F(GarageCameraTest, TheSkinsViewTurnsWithTheRig) {
  Cam()->TweenToRotation();
  Seconds(1);
  // This view hangs the camera on a different parent from the base view, but one that still
  // follows the rig, so drags keep working.
  EXPECT_EQ(Camera()->transform().parent(), &Cam()->cameraRotationParent->transform());
  const float before = Rig()->Turn.x;
  ASSERT_TRUE(drv::Drag(Gui("Drag"), {-100, 0}));
  Frames(1);
  EXPECT_LT(Rig()->Turn.x, before);
}

TEST_F(GarageCameraTest, ThePitchIsHeldAtItsLimits) {
  CameraControl* rig = Rig();
  // A push far past the limit shows the clamp. The root tilts by minus half of the held value: 20
  // becomes -10, read back as 350, and -30 becomes 15.
  rig->UpdateMe(0, 500);
  EXPECT_FLOAT_EQ(rig->Turn.y, 20);
  EXPECT_NEAR(rig->RootX->transform().localEulerAngles().x, 350, 0.01f);  // -10 degrees
  rig->UpdateMe(0, -500);
  EXPECT_FLOAT_EQ(rig->Turn.y, -30);
  EXPECT_NEAR(rig->RootX->transform().localEulerAngles().x, 15, 0.01f);
}

TEST_F(GarageCameraTest, PreviewsMoveThePartsOfTheCarOnShow) {
  // A copy first shown while locked, then bought: its previews still move its own parts.
  SetCoins(5000);
  Tap(Gui("Cars/Grid/CAR_BOLT"));
  Frames(2);
  Tap(Gui("BtnsLock/BtnCoins"));
  // Buying the car on show also selects it. If that failed, the checks below would look at the
  // wrong copy.
  ASSERT_EQ(Garage()->currentCar, IndexOf("CAR_BOLT"));
  VehicleController* bolt = Garage()->GetCurrentCar();
  GarageCameraPositions* p = Positions();
  ASSERT_EQ(p->GetComponentInParent<VehicleController>(), bolt);
  EXPECT_EQ(p->wheels[0].get(), bolt->FrontLeftWheelCollider->gameObject());
  Cam()->TweenToStats(3);
  EXPECT_TRUE(bolt->GetComponentInChildren<VehicleExhaust>()->flameOn);
  // Resetting takes effect at once, so no frames are run before the flame is checked.
  Cam()->ResetTransforms();
  EXPECT_FALSE(bolt->GetComponentInChildren<VehicleExhaust>()->flameOn);
}

TEST_F(GarageCameraTest, ACarWithoutAHoodOrWheelsPreviewsNothing) {
  GarageCameraPositions* p = Positions();
  // The parts are taken away from the open car's positions, and the stat orders must then skip the
  // previews without reading a missing part.
  p->hood.reset();
  p->wheels = {};
  p->exhausts.clear();
  const Vec3 before = Camera()->transform().position();
  Cam()->TweenToStats(0);
  Cam()->TweenToStats(1);
  Seconds(3);
  EXPECT_NE(Camera()->transform().position(), before) << "the camera still glides";
  // A copy without viewpoints at all: the camera stays where it is.
  Cam()->currentCarCameras.reset();
  const Vec3 here = Camera()->transform().position();
  // Index 2 is left out because it is the base view and does not use one of the car's viewpoints.
  for (int i : {0, 1, 3}) Cam()->TweenToStats(i);
  Cam()->TweenToCustomization(1);
  // A second passes before the position is compared, so a glide started by mistake would show.
  Seconds(1);
  EXPECT_EQ(Camera()->transform().position(), here);
}

}  // namespace
