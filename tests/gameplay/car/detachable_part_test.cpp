// Body parts that wear down, hang loose, come off, lie in the world, park at their place and
// come back with a repair; the pieces tied to them.
#include "gameplay/car/DamagablePart.h"
#include "gameplay/car/DetachablePart.h"
#include "platform/physics.h"
#include "platform/vehicle.h"
#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using dm::Vec3;

class DetachablePartTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    car_ = dm::CreateObject("Car");
    auto* rb = car_->AddComponent<dm::Rigidbody>();
    rb->SetMass(1200);
    rb->SetUseGravity(false);
    car_->AddComponent<dm::BoxCollider>()->SetSize({1.8f, 0.7f, 4});
  }
  // A hood on the car with its collider and an inactive template joint below it.
  DetachablePart* AddPart(const std::string& name = "Hood", dm::GameObject* parent = nullptr) {
    dm::GameObject* go = dm::CreateObject(name, parent ? &parent->transform() : &car_->transform());
    go->transform().SetLocalPosition({0, 0.7f, 1.5f});
    go->AddComponent<dm::BoxCollider>()->SetSize({1.6f, 0.05f, 1});
    dm::GameObject* tmpl = dm::CreateObject("JointTemplate", &go->transform());
    tmpl->transform().SetLocalPosition({0, 0, -0.5f});
    auto* j = tmpl->AddComponent<dm::ConfigurableJoint>();
    j->xMotion = j->yMotion = j->zMotion = dm::JointMotion::Locked;
    j->angularXMotion = dm::JointMotion::Limited;
    j->angularYMotion = j->angularZMotion = dm::JointMotion::Locked;
    j->lowAngularXLimit = -60;
    j->highAngularXLimit = 60;
    tmpl->SetActive(false);
    return go->AddComponent<DetachablePart>();
  }
  dm::GameObject* car_ = nullptr;
};

TEST_F(DetachablePartTest, FirstFrameTakesThePlaceTheTemplateJointAndSwitchesTheColliderOff) {
  DetachablePart* part = AddPart();
  dm::Ref<dm::GameObject> tmpl = part->transform()->Find("JointTemplate")->gameObject();
  Frames(1);
  EXPECT_EQ(part->orgParent.get(), car_);
  EXPECT_EQ(part->orgLocalPosition, Vec3(0, 0.7f, 1.5f));
  ASSERT_TRUE(part->partCollider);
  EXPECT_FALSE(part->partCollider->enabled());
  EXPECT_EQ(part->jointProperties.angularXMotion, dm::JointMotion::Limited);
  EXPECT_EQ(part->jointProperties.xMotion, dm::JointMotion::Locked);
  EXPECT_FLOAT_EQ(part->jointProperties.lowAngularXLimit, -60);
  // The anchor comes over into the part's own space.
  EXPECT_LT(Vec3::Distance(part->jointProperties.anchor, {0, 0, -0.5f}), 1e-5f);
  Frames(1);
  EXPECT_FALSE(tmpl);
  EXPECT_EQ(part->transform()->Find("JointTemplate"), nullptr);
  EXPECT_EQ(part->Joint(), nullptr);
  EXPECT_EQ(part->Rigid(), nullptr);
}

TEST_F(DetachablePartTest, AJointOnThePartsOwnObjectIsTakenWithoutDestroyingThePart) {
  dm::GameObject* go = dm::CreateObject("Door", &car_->transform());
  go->AddComponent<dm::BoxCollider>();
  go->AddComponent<dm::Rigidbody>()->SetKinematic(true);
  auto* j = go->AddComponent<dm::ConfigurableJoint>();
  j->angularYMotion = dm::JointMotion::Limited;
  auto* part = go->AddComponent<DetachablePart>();
  Frames(2);
  ASSERT_TRUE(part->gameObject());
  EXPECT_FALSE(go->IsDestroying());
  // Its own joint is the loose part's joint, not a template: it is left in place.
  EXPECT_EQ(part->jointProperties.angularYMotion, dm::JointMotion::Free);
}

TEST_F(DetachablePartTest, StrengthThroughLooseDetachedAndParked) {
  DetachablePart* part = AddPart();
  Frames(1);
  // The largest contact hit without a power-up: 100 → 50, loose on the template's joint.
  part->OnCollision(10);
  EXPECT_FLOAT_EQ(part->strength, 50);
  EXPECT_TRUE(part->IsLoose());
  ASSERT_NE(part->Joint(), nullptr);
  ASSERT_NE(part->Rigid(), nullptr);
  EXPECT_EQ(part->Joint()->angularXMotion, dm::JointMotion::Limited);
  EXPECT_EQ(part->Joint()->connectedBody(), car_->GetComponent<dm::Rigidbody>());
  EXPECT_FLOAT_EQ(part->Rigid()->mass(), 35);
  EXPECT_EQ(part->Rigid()->collisionDetectionMode(), dm::CollisionDetectionMode::Continuous);
  EXPECT_FALSE(part->partCollider->enabled());
  ASSERT_TRUE(part->COM);
  EXPECT_EQ(part->COM->name, "COM");
  EXPECT_EQ(part->transform()->parent(), &car_->transform());
  // Interpolation is off for one physics step after the joint is made, then on again.
  EXPECT_EQ(part->Rigid()->interpolation(), dm::RigidbodyInterpolation::None);
  Frames(3);
  EXPECT_EQ(part->Rigid()->interpolation(), dm::RigidbodyInterpolation::Interpolate);

  // The detonation's 30 takes it to 0: it comes off.
  part->OnCollision(30);
  EXPECT_FLOAT_EQ(part->strength, 0);
  EXPECT_TRUE(part->broken);
  EXPECT_EQ(part->transform()->parent(), nullptr);
  EXPECT_TRUE(part->partCollider->enabled());
  EXPECT_EQ(part->Joint(), nullptr);
  EXPECT_TRUE(part->disableCoroutine);
  // A broken part takes no more hits.
  part->OnCollision(5);
  EXPECT_FLOAT_EQ(part->strength, 0);

  engine().RunFor(4.9);
  EXPECT_TRUE(part->gameObject()->activeSelf());
  engine().RunFor(0.2);
  // Parked at its place on the car, inactive, without its body.
  EXPECT_FALSE(part->gameObject()->activeSelf());
  EXPECT_EQ(part->transform()->parent(), &car_->transform());
  EXPECT_EQ(part->transform()->localPosition(), Vec3(0, 0.7f, 1.5f));
  Frames(1);
  EXPECT_EQ(part->Rigid(), nullptr);
}

TEST_F(DetachablePartTest, HitsAndPointsDecideTheState) {
  struct Case {
    const char* what;
    bool breakable;
    int loosePoint, detachPoint;
    std::vector<float> hits;
    float strength;
    bool loose, broken;
  };
  const Case cases[] = {
      {"a light knock stays attached", true, 50, 0, {2, 3}, 75, false, false},
      {"exactly at the loose point hangs loose", true, 50, 0, {10}, 50, true, false},
      {"never below 0", true, 50, 0, {15, 15}, 0, false, true},
      {"a non-breakable part stays loose at 0", false, 50, 0, {10, 30}, 0, true, false},
      {"a higher detach point lets go earlier", true, 60, 30, {14}, 30, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DetachablePart* part = AddPart(c.what);
    part->isBreakable = c.breakable;
    part->loosePoint = c.loosePoint;
    part->detachPoint = c.detachPoint;
    Frames(1);
    for (float h : c.hits) part->OnCollision(h);
    EXPECT_FLOAT_EQ(part->strength, c.strength);
    EXPECT_EQ(part->IsLoose(), c.loose);
    EXPECT_EQ(part->broken, c.broken);
    EXPECT_EQ(part->transform()->parent() == nullptr, c.broken);
  }
}

TEST_F(DetachablePartTest, ADetachedPartStaysLongerInSlowMotionAndOneWithoutAPlaceIsDestroyed) {
  DetachablePart* part = AddPart();
  // A part made at the top of the world has no place to go back to.
  dm::GameObject* loose = dm::CreateObject("Free");
  loose->AddComponent<dm::BoxCollider>();
  dm::Ref<DetachablePart> free = loose->AddComponent<DetachablePart>();
  Frames(1);
  dm::Time::SetTimeScale(0.5f);
  part->OnCollision(20);
  free->OnCollision(20);
  Frames(60 * 5);  // 5 s of real time, 2.5 s of game time
  EXPECT_TRUE(part->gameObject()->activeSelf());
  Frames(60 * 5 + 30);
  EXPECT_FALSE(part->gameObject()->activeSelf());
  Frames(1);
  EXPECT_FALSE(free);
}

TEST_F(DetachablePartTest, RepairBringsThePartBackFromEveryState) {
  enum class State { Loose, Detached, Parked };
  for (State s : {State::Loose, State::Detached, State::Parked}) {
    SCOPED_TRACE(static_cast<int>(s));
    DetachablePart* part = AddPart();
    part->strength = 80;
    part->addTorqueAfterLoose = {0, 1, 0};
    Frames(1);
    part->OnCollision(s == State::Loose ? 8 : 20);
    // The detonation raises the loose torque; it belongs to that wreck only.
    part->addTorqueAfterLoose = part->addTorqueAfterLoose * 10;
    if (s == State::Parked) engine().RunFor(5.1);
    Frames(1);
    part->OnRepair();
    EXPECT_FALSE(part->broken);
    EXPECT_FLOAT_EQ(part->strength, 80);
    EXPECT_EQ(part->addTorqueAfterLoose, Vec3(0, 1, 0));
    EXPECT_TRUE(part->gameObject()->activeSelf());
    EXPECT_EQ(part->transform()->parent(), &car_->transform());
    EXPECT_EQ(part->transform()->localPosition(), Vec3(0, 0.7f, 1.5f));
    EXPECT_FALSE(part->partCollider->enabled());
    EXPECT_FALSE(part->disableCoroutine);
    Frames(1);
    EXPECT_EQ(part->Joint(), nullptr);
    EXPECT_EQ(part->Rigid(), nullptr);
    EXPECT_FALSE(part->NeedsRepair());
    // The removal that was waiting never comes.
    engine().RunFor(6);
    EXPECT_TRUE(part->gameObject()->activeSelf());
    // And it can go loose again.
    part->OnCollision(8);
    EXPECT_TRUE(part->IsLoose());
    EXPECT_NE(part->Joint(), nullptr);
  }
}

TEST_F(DetachablePartTest, AHitBeforeTheFirstFrameStillKnowsThePartsPlace) {
  // A car wrecked in the frame it was made: the detonation's blow comes before any first frame.
  DetachablePart* part = AddPart();
  part->OnCollision(30);
  EXPECT_TRUE(part->broken);
  EXPECT_EQ(part->orgParent.get(), car_);
  EXPECT_EQ(part->jointProperties.angularXMotion, dm::JointMotion::Limited);
  engine().RunFor(5.1);
  // Parked at its place rather than destroyed, and whole again with the repair.
  EXPECT_FALSE(part->gameObject()->activeSelf());
  part->OnRepair();
  EXPECT_TRUE(part->gameObject()->activeSelf());
  EXPECT_EQ(part->transform()->localPosition(), Vec3(0, 0.7f, 1.5f));
  EXPECT_FLOAT_EQ(part->strength, 100);
}

TEST_F(DetachablePartTest, LinkedPiecesTakeEveryHitFirstAndComeBackWithThePart) {
  DetachablePart* part = AddPart();
  dm::GameObject* lampGo = dm::CreateObject("Lamp", part->transform());
  auto* lamp = lampGo->AddComponent<DamagablePart>();
  lamp->strength = 30;
  struct Spy : Damagable {
    DetachablePart* part = nullptr;
    std::vector<float> partStrengthSeen;
    int repairs = 0;
    void OnCollision(float) override { partStrengthSeen.push_back(part->strength); }
    void Repair() override { ++repairs; }
  };
  auto* spy = dm::CreateObject("Trim", part->transform())->AddComponent<Spy>();
  spy->part = part;
  part->ConnectedDamagables = {lamp, spy};
  Frames(1);
  EXPECT_FLOAT_EQ(lamp->orgStrength, 30);
  part->OnCollision(4);
  EXPECT_FLOAT_EQ(lamp->strength, 10);
  EXPECT_TRUE(lampGo->activeSelf());
  part->OnCollision(4);
  EXPECT_FLOAT_EQ(lamp->strength, 0);
  EXPECT_FALSE(lampGo->activeSelf());
  // The pieces saw each hit before the part's own strength changed.
  EXPECT_EQ(spy->partStrengthSeen, (std::vector<float>{100, 80}));
  part->OnRepair();
  EXPECT_FLOAT_EQ(lamp->strength, 30);
  EXPECT_TRUE(lampGo->activeSelf());
  EXPECT_EQ(spy->repairs, 1);
}

TEST_F(DetachablePartTest, ALoosePartIsTurnedByTheCarsForwardSpeed) {
  DetachablePart* part = AddPart();
  part->addTorqueAfterLoose = {1, 0, 0};
  Frames(1);
  part->OnCollision(10);
  dm::Rigidbody* rb = part->Rigid();
  ASSERT_NE(rb, nullptr);
  rb->SetUseGravity(false);
  Frames(2);
  // At rest there is no torque; moving forward the hood swings about its x axis.
  EXPECT_LT(rb->angularVelocity().Length(), 1e-3f);
  car_->GetComponent<dm::Rigidbody>()->SetVelocity({0, 0, 20});
  rb->SetVelocity({0, 0, 20});
  Frames(3);
  EXPECT_GT(std::fabs(rb->angularVelocity().x), 1e-3f);
}

TEST_F(DetachablePartTest, TheKitsDamageFindsThePartsAndMeasuresFromTheCentreOfMass) {
  DetachablePart* part = AddPart();
  dm::GameObject* com = dm::CreateObject("COM", part->transform());
  com->transform().SetLocalPosition({0, 0, 0.8f});
  auto* light = dm::CreateObject("HeadLight", &car_->transform())->AddComponent<dm::VehicleLight>();
  (void)light;
  auto* damage = car_->AddComponent<dm::VehicleDamage>();
  ASSERT_EQ(damage->parts.size(), 1u);  // the part, not the light
  EXPECT_EQ(damage->parts[0].get(), part);
  Frames(1);
  EXPECT_EQ(part->COM.get(), com);
  Vec3 comAt = com->transform().position();
  // Within a unit of the COM point, though more than a unit from the part's origin.
  damage->ApplyDamage(comAt + Vec3(0, 0, 0.5f), 2);
  EXPECT_FLOAT_EQ(part->strength, 90);
  damage->ApplyDamage(part->transform()->position() - Vec3(0, 0, 0.5f), 2);
  EXPECT_FLOAT_EQ(part->strength, 90);
}

}  // namespace
}  // namespace dmtest
