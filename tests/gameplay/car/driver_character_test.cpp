// The driver figure: looking back with hysteresis, the hands' poses and their weight tweens, the
// flinch, the ejection as a ragdoll, the helmet and the first-person view after an ejection.
#include <cmath>

#include "gameplay/car/CarManeken.h"
#include "gameplay/car/DriverCharacter.h"
#include "gameplay/car/IKDriver.h"
#include "gameplay/car/SteeringWheel.h"
#include "gameplay/car/TmpDriverControl.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/pool.h"
#include "platform/vehicle.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using dm::GameObject;
using dm::Vec3;

// The new state depends on the old one, so the loop feeds r back in and the order of the steps
// matters. Between the two thresholds the last state holds: -1.5 gives false on the way down from
// 5, but true after -2 has been reached.
TEST(DriverReversing, StartsAtMinusTwoAndEndsAboveMinusOne) {
  struct Step {
    float speed;
    bool reversing;
  };
  // Driving forward, then backing off slowly, then properly, then slowing down again.
  const Step steps[] = {{5, false},  {-1.5f, false}, {-1.99f, false}, {-2, true}, {-1.5f, true},
                        {-1, true},  {-0.99f, false}, {-3, true},     {0, false}};
  bool r = false;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.speed);
    r = DriverCharacter::Reversing(r, s.speed);
    EXPECT_EQ(r, s.reversing);
  }
}

TEST(DriverHands, PosesFollowReversingSteeringAndGear) {
  struct Case {
    bool reversing;
    float steer, gear;
    int left, right;
  };
  // Read with the hand slots of the later tests: left 0 is the wheel and 1 the back pose; right 0
  // is the wheel, 1 the seat back and 2 the gear stick. A gear level above 0.5 claims the right
  // hand before anything else, while exactly 0.5 does not. A steer of 0.05 either way still counts
  // as straight when reversing; at -0.2 the hands swap, and at 0.2 both hold the wheel.
  const Case cases[] = {
      {false, 0, 0, 0, 0},     {false, -1, 0, 0, 0},   {true, 0, 0, 0, 1},
      {true, 0.05f, 0, 0, 1},  {true, -0.05f, 0, 0, 1}, {true, -0.2f, 0, 1, 0},
      {true, 0.2f, 0, 0, 0},   {false, 0, 0.6f, 0, 2}, {true, 0, 0.6f, 0, 2},
      {true, -0.2f, 0.6f, 1, 2}, {true, 0, 0.5f, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.reversing << " " << c.steer << " " << c.gear);
    DriverCharacter::Hands h = DriverCharacter::ChooseHands(c.reversing, c.steer, c.gear);
    EXPECT_EQ(h.left, c.left);
    EXPECT_EQ(h.right, c.right);
  }
}

// A floating car with one wheel, a steering wheel and a seated figure.
class DriverTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dm::BuildBatch batch;
    car_ = dm::CreateObject("Car");
    auto* rb = car_->AddComponent<dm::Rigidbody>();
    rb->SetMass(1000);
    rb->SetUseGravity(false);
    car_->AddComponent<dm::BoxCollider>();
    dm::CreateObject("W", &car_->transform())->AddComponent<dm::WheelCollider>()->canPower = true;
    GameObject* wheel = dm::CreateObject("SteeringWheel", &car_->transform());
    GameObject* column = dm::CreateObject("Rim", &wheel->transform());
    auto* sw = wheel->AddComponent<SteeringWheel>();
    // Both hand points start one level down, under the rim, so the ejection test can see them move
    // up to the wheel object.
    sw->ikLeft = dm::CreateObject("IkLeft", &column->transform());
    sw->ikRight = dm::CreateObject("IkRight", &column->transform());
    sw->ikLeft->transform().SetLocalPosition({-0.2f, 0, 0});
    sw->ikRight->transform().SetLocalPosition({0.2f, 0, 0});

    figure_ = dm::CreateObject("Driver", &car_->transform());
    animator_ = figure_->AddComponent<dm::Animator>();
    auto* rig = dm::CreateObject("Rig", &figure_->transform())->AddComponent<dm::Rig>();
    figure_->AddComponent<dm::RigBuilder>()->layers.push_back({rig, true});
    driver_ = figure_->AddComponent<DriverCharacter>();
    driver_->animator = animator_;
    driver_->driverSteeringParameter = "Steer";
    driver_->driverReversingParameter = "Reverse";
    driver_->driverDangerParameter = "Danger";
    driver_->driverShiftingGearParameter = "Shift";
    // The slots, the names and the weight rule below share one index. Slots 0 and 2 are the
    // steering ones and start at full weight, which matches the starting pose with both hands at
    // 0.
    dm::Ref<dm::TwoBoneIKConstraint>* slots[] = {&driver_->handLeftSteer, &driver_->handLeftBack,
                                                 &driver_->handRightSteer, &driver_->handRightBack,
                                                 &driver_->handRightShift};
    const char* names[] = {"LeftSteer", "LeftBack", "RightSteer", "RightBack", "RightShift"};
    for (int i = 0; i < 5; ++i) {
      GameObject* go = dm::CreateObject(names[i], rig->transform());
      auto* c = go->AddComponent<dm::TwoBoneIKConstraint>();
      // Each target hangs below its own constraint, away from the wheel, so it can only meet a
      // hand point if the driver moves it there.
      c->data.target = dm::CreateObject(std::string(names[i]) + "Target", &go->transform());
      c->weight = (i == 0 || i == 2) ? 1.0f : 0.0f;
      *slots[i] = c;
    }
    // Ragdoll: a pelvis and a head, kinematic, their colliders off while seated.
    GameObject* pelvis = dm::CreateObject("Pelvis", &figure_->transform());
    // The ejection test divides its forces by this mass of 40, and gravity is off so that the
    // upward speed comes from the throw alone. Changing either one changes the speeds expected
    // there.
    auto* prb = pelvis->AddComponent<dm::Rigidbody>();
    prb->SetKinematic(true);
    prb->SetMass(40);
    prb->SetUseGravity(false);
    pelvis->AddComponent<dm::CapsuleCollider>()->SetEnabled(false);
    head_ = dm::CreateObject("Head", &pelvis->transform());
    head_->transform().SetLocalPosition({0, 0.7f, 0});
    auto* hrb = head_->AddComponent<dm::Rigidbody>();
    hrb->SetKinematic(true);
    hrb->SetUseGravity(false);
    head_->AddComponent<dm::SphereCollider>()->SetEnabled(false);
    // A second collider on the same object: the release has to switch on every collider it finds,
    // not just the first on each body.
    head_->AddComponent<dm::SphereCollider>()->SetEnabled(false);

    maneken_ = car_->AddComponent<CarManeken>();
    maneken_->DriverManeken = figure_;
    maneken_->rb = prb;
    maneken_->head = head_;
    maneken_->helm = dm::CreateObject("Helmet", &head_->transform());
    maneken_->body = dm::CreateObject("BodyMesh", &figure_->transform());
    maneken_->leftLeg = dm::CreateObject("LegL", &pelvis->transform());
    maneken_->rightLeg = dm::CreateObject("LegR", &pelvis->transform());
    controller_ = car_->AddComponent<dm::VehicleController>();
    controller_->externalController = true;
  }
  float Weight(const dm::Ref<dm::TwoBoneIKConstraint>& c) const { return c->weight; }
  // The sign is the caller's: a negative speed backs the car up. The car is never rotated, so
  // world z is its forward axis.
  void Reverse(float speed) { car_->GetComponent<dm::Rigidbody>()->SetVelocity({0, 0, speed}); }

  GameObject* car_ = nullptr;
  GameObject* figure_ = nullptr;
  GameObject* head_ = nullptr;
  dm::Animator* animator_ = nullptr;
  DriverCharacter* driver_ = nullptr;
  CarManeken* maneken_ = nullptr;
  dm::VehicleController* controller_ = nullptr;
};

TEST_F(DriverTest, TheWheelHandPointsComeFromTheSteeringWheelAndTheHandsFollowThem) {
  Frames(2);
  // The fixture never sets leftSteer or rightSteer; the driver has to find them through the
  // steering wheel on its car.
  ASSERT_TRUE(driver_->leftSteer);
  EXPECT_EQ(driver_->leftSteer->name, "IkLeft");
  EXPECT_EQ(driver_->rightSteer->name, "IkRight");
  EXPECT_LT(Vec3::Distance(driver_->handLeftSteer->data.target->transform().position(),
                           driver_->leftSteer->transform().position()),
            1e-5f);
  EXPECT_EQ(driver_->CarController(), controller_);
}

TEST_F(DriverTest, ReversingTurnsTheFigureAndMovesTheRightHandToTheSeatBack) {
  Frames(2);
  // -1.5 lies between the two thresholds, so a car that was not reversing stays that way however
  // many frames pass. Only -2.5 below crosses the entry threshold.
  Reverse(-1.5f);
  Frames(3);
  EXPECT_FALSE(driver_->reversing);
  EXPECT_FALSE(animator_->GetBool("Reverse"));
  Reverse(-2.5f);
  Frames(2);
  EXPECT_TRUE(driver_->reversing);
  EXPECT_TRUE(animator_->GetBool("Reverse"));
  EXPECT_EQ(driver_->rightHand, 1);
  EXPECT_EQ(driver_->leftHand, 0);
  // The weights move over 0.1 s (6 frames at 60 per second).
  Frames(6);
  EXPECT_FLOAT_EQ(Weight(driver_->handRightSteer), 0);
  EXPECT_FLOAT_EQ(Weight(driver_->handRightBack), 1);
  // The left hand keeps its full weight because the car backs up straight; only the right hand
  // changes its pose.
  EXPECT_FLOAT_EQ(Weight(driver_->handLeftSteer), 1);
  // A gear change puts the right hand on the gear stick, reversing or not. (The controller is
  // stopped so it does not end the change itself.)
  controller_->SetEnabled(false);
  controller_->changingGear = true;
  // Seven frames are about 0.117 s, just over the 0.1 s that a weight change takes.
  Frames(7);
  EXPECT_EQ(driver_->rightHand, 2);
  EXPECT_FLOAT_EQ(Weight(driver_->handRightShift), 1);
  EXPECT_FLOAT_EQ(Weight(driver_->handRightBack), 0);
  EXPECT_TRUE(animator_->GetBool("Shift"));
  // The shifting level falls by 5 a second once the change is over.
  controller_->changingGear = false;
  Frames(5);
  EXPECT_EQ(driver_->rightHand, 2);  // 1 - 5 × 5/60 is still above 0.5
  // Seven frames after the change the level is 1 - 5 × 7/60, about 0.42 and under 0.5. The car
  // still rolls back at 2.5 m/s, so the hand returns to the seat back and not to the wheel.
  Frames(2);
  EXPECT_TRUE(driver_->reversing);
  EXPECT_EQ(driver_->rightHand, 1);
  EXPECT_FALSE(animator_->GetBool("Shift"));
}

TEST_F(DriverTest, SteeringIsSmoothedAndAHardContactMakesTheFigureFlinch) {
  Frames(2);
  controller_->steerInput = 1;
  Frames(1);
  float after1 = driver_->steerInput;
  // One frame of 1/60 s at a rate of 5 per second brings the value from 0 to about 0.083. The
  // animator gets this smoothed value, not the raw input of 1.
  EXPECT_NEAR(after1, 5.0f / 60, 1e-3f);
  EXPECT_FLOAT_EQ(animator_->GetFloat("Steer"), after1);
  dm::Collision soft, hard;
  soft.relativeVelocity = {0, 0, 2.4f};
  // The length of the velocity counts, not one axis: 2 and 1.5 are each below the soft hit's 2.4,
  // but together they make 2.5. The limit lies above 2.4 and no higher than 2.5.
  hard.relativeVelocity = {2, 0, 1.5f};  // 2.5 m/s
  driver_->OnCollisionEnter(soft);
  EXPECT_FLOAT_EQ(driver_->impactInput, 0);
  driver_->OnCollisionEnter(hard);
  EXPECT_FLOAT_EQ(driver_->impactInput, 1);
  Frames(1);
  EXPECT_TRUE(animator_->GetBool("Danger"));
  Frames(6);  // 1 - 5 × 7/60 < 0.5
  EXPECT_FALSE(animator_->GetBool("Danger"));
}

TEST_F(DriverTest, AFigureWhoseCarIsGoneIsMovedFarBelowTheWorld) {
  Frames(2);
  // With the parent link cut, the figure can only know its car by a reference it took earlier.
  // That reference, not the hierarchy, decides when it is moved away.
  figure_->transform().SetParent(nullptr);
  Frames(1);
  // Still its car's while the car exists.
  EXPECT_GT(figure_->transform().position().y, -1);
  dm::Destroy(car_);
  Frames(2);
  EXPECT_EQ(figure_->transform().position(), Vec3(0, -1000, 0));
}

TEST_F(DriverTest, EjectionThrowsTheDriverAndFreesTheRagdollHalfASecondLater) {
  // The layer must have its name before the ejection, since the checks below expect the figure and
  // its head on number 11.
  ASSERT_TRUE(dm::LayerMask::SetLayerName(11, "DriverEject"));
  Frames(2);
  GameObject* point = driver_->leftSteer.get();
  dm::Transform* wheel = car_->transform().Find("SteeringWheel");
  dm::Rigidbody* pelvis = maneken_->rb.get();
  maneken_->EjectDriver();
  // The release is timed from this moment. The frames stepped below use up part of the half
  // second, so the later wait is worked out from here.
  double ejectedAt = engine().time();
  EXPECT_TRUE(driver_->isEject);
  EXPECT_FALSE(animator_->enabled());
  // With the rig at zero weight the hand constraints no longer pull on the arms of the ragdoll.
  EXPECT_FLOAT_EQ(figure_->GetComponent<dm::RigBuilder>()->layers[0].rig->weight, 0);
  EXPECT_FALSE(pelvis->isKinematic());
  EXPECT_FALSE(head_->GetComponent<dm::Rigidbody>()->isKinematic());
  EXPECT_EQ(figure_->layer, 11);
  EXPECT_EQ(head_->layer, 11);
  // The hand points are lifted out of the wheel's rim.
  EXPECT_EQ(point->transform().parent(), wheel);
  // At 0 km/h the throw is (up × 2.5 + forward × 3) × 1600, plus a random push of at most
  // 100 sideways and -100..300 up.
  Frames(1);
  Vec3 v = pelvis->velocity();
  float dt = dm::Time::fixedDeltaTime();
  // Force over mass for one fixed step: 4800 / 40 = 120 times the step forward, give or take 2.5
  // for the random push. Upwards it is 4000 / 40 = 100, so the range runs from 97.5 to 107.5 times
  // the step.
  EXPECT_NEAR(v.z, 3 * 1600 / 40.0f * dt, 100 / 40.0f * dt + 1e-3f);
  EXPECT_GE(v.y, (2.5f * 1600 - 100) / 40 * dt - 1e-3f);
  EXPECT_LE(v.y, (2.5f * 1600 + 300) / 40 * dt + 1e-3f);
  // The legs are tucked over 0.15 s; the figure leans forward.
  Frames(10);
  EXPECT_LT(Vec3::Distance(maneken_->leftLeg->transform().localPosition(), {-0.583f, 0.286f, -0.062f}),
            1e-4f);
  EXPECT_NEAR(figure_->transform().localEulerAngles().x, 60, 0.01f);
  EXPECT_EQ(figure_->transform().parent(), &car_->transform());
  // A second ejection changes nothing.
  maneken_->EjectDriver();
  // Lifting the point by one more level would put it under the car, so an unchanged parent shows
  // that the second call did not lift it again.
  EXPECT_EQ(point->transform().parent(), wheel);

  // The two waits bracket the half second: at 0.48 s the figure still belongs to the car, at 0.51
  // s it is free.
  engine().RunFor(ejectedAt + 0.48 - engine().time());
  EXPECT_EQ(figure_->transform().parent(), &car_->transform());
  engine().RunFor(0.03);
  EXPECT_EQ(figure_->transform().parent(), nullptr);
  for (dm::Collider* c : figure_->GetComponentsInChildren<dm::Collider>(true))
    EXPECT_TRUE(c->enabled()) << c->name();
  // The pool takes it back after the hide time.
  EXPECT_TRUE(dm::Pool::ReturnPending(figure_));
  // The reference turns empty when the object is destroyed, while the plain figure_ pointer would
  // dangle and must not be used after that.
  dm::Ref<GameObject> gone = figure_;
  // This reaches about 3.46 s after the ejection and the next wait about 3.56 s. The return falls
  // between them, 3 s after the release at 0.5 s and not 3 s after the ejection.
  engine().RunFor(2.95);
  EXPECT_TRUE(gone);
  engine().RunFor(0.1);
  EXPECT_FALSE(gone);
}

TEST_F(DriverTest, TheHelmetHidesInTheFirstPersonViewWhichFollowsTheEjectedHead) {
  GameObject* camGo = dm::CreateObject("Camera");
  auto* cam = camGo->AddComponent<dm::VehicleCamera>();
  GameObject* hood = dm::CreateObject("Hood", &car_->transform());
  // The body and the joint are here to be removed: physics would otherwise hold the view point and
  // keep it from following the head.
  hood->AddComponent<dm::Rigidbody>()->SetKinematic(true);
  hood->AddComponent<dm::FixedJoint>();
  cam->hoodCamera = hood;
  // These two assignments make this car the player's and this camera its view, which the switch to
  // first person relies on.
  dm::VehicleSceneManager::Get().activePlayerVehicle = controller_;
  dm::VehicleSceneManager::Get().activePlayerCamera = cam;
  Frames(2);
  EXPECT_TRUE(maneken_->helm->activeSelf());
  cam->SetMode(dm::VehicleCamera::CameraMode::FPS);
  Frames(1);
  EXPECT_FALSE(maneken_->helm->activeSelf());

  maneken_->EjectDriver();
  // The body mesh is hidden within the call itself, before any frame runs.
  EXPECT_FALSE(maneken_->body->activeSelf());
  EXPECT_EQ(maneken_->hoodTransform.get(), hood);
  Frames(1);
  EXPECT_EQ(hood->GetComponent<dm::Rigidbody>(), nullptr);
  EXPECT_EQ(hood->GetComponent<dm::Joint>(), nullptr);
  EXPECT_LT(Vec3::Distance(hood->transform().position(), head_->transform().position()), 1e-4f);
  // In slow motion the view catches up by a third of each real second.
  dm::Time::SetTimeScale(0.25f);
  head_->transform().SetPosition(head_->transform().position() + Vec3(3, 0, 0));
  Vec3 before = hood->transform().position();
  Vec3 target = head_->transform().position();
  engine().StepSeconds(0.03);
  Vec3 moved = hood->transform().position() - before;
  // A real step of 0.03 s covers 0.03 / 3 = 0.01 of the 3 m gap, which is 0.03 m. Scaled game time
  // would give only 0.0075 m, which falls outside the tolerance, so the check tells the two clocks
  // apart.
  EXPECT_NEAR(moved.x, (target - before).x * 0.01f, 0.02f);
  EXPECT_GT(moved.x, 0);
}

TEST_F(DriverTest, HidingTheDriverSwitchesTheFigureOff) {
  Frames(1);
  maneken_->HideDriver();
  EXPECT_FALSE(figure_->activeSelf());
}

TEST_F(DriverTest, IKDriverPinsHandsAndFeetWithWeight08) {
  auto* ik = figure_->AddComponent<IKDriver>();
  ik->animator = animator_;
  ik->rightHandIKPostion = dm::CreateObject("RH");
  ik->rightHandIKPostion->transform().SetPosition({1, 2, 3});
  ik->LeftFootIKPostion = dm::CreateObject("LF");
  ik->LeftFootIKPostion->transform().SetPosition({0, 0.1f, 0.5f});
  Frames(2);
  EXPECT_FLOAT_EQ(animator_->GetIKPositionWeight(dm::AvatarIKGoal::RightHand), 0.8f);
  // The left hand was given no target here, yet its weight is set all the same. Feet differ from
  // hands: they are pinned in position but their rotation weight stays 0.
  EXPECT_FLOAT_EQ(animator_->GetIKRotationWeight(dm::AvatarIKGoal::LeftHand), 0.8f);
  EXPECT_FLOAT_EQ(animator_->GetIKPositionWeight(dm::AvatarIKGoal::LeftFoot), 0.8f);
  EXPECT_FLOAT_EQ(animator_->GetIKRotationWeight(dm::AvatarIKGoal::LeftFoot), 0);
  EXPECT_EQ(animator_->GetIKPosition(dm::AvatarIKGoal::RightHand), Vec3(1, 2, 3));
  EXPECT_EQ(animator_->GetIKPosition(dm::AvatarIKGoal::LeftFoot), Vec3(0, 0.1f, 0.5f));
}

TEST_F(DriverTest, TheTestDriverFiresEachTriggerOncePerFlag) {
  auto* tmp = figure_->AddComponent<TmpDriverControl>();
  tmp->animator = animator_;
  Frames(1);
  tmp->backLeft = true;
  tmp->hit = true;
  Frames(1);
  EXPECT_TRUE(animator_->GetBool("BackLeft"));
  EXPECT_FALSE(animator_->GetBool("BackRight"));
  // The component clears the flag once it has fired the trigger. The two extra frames below would
  // raise the count above 1 if it did not; backLeft is passed on as a lasting state instead.
  EXPECT_FALSE(tmp->hit);
  Frames(2);
  EXPECT_EQ(animator_->TriggerCount("Hit"), 1);
  EXPECT_EQ(animator_->TriggerCount("Shift"), 0);
  tmp->shift = true;
  Frames(1);
  EXPECT_EQ(animator_->TriggerCount("Shift"), 1);
}

}  // namespace
}  // namespace dmtest
