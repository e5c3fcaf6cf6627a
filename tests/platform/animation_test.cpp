// The animation kit: parameters, triggers consumed by the animator's frame, the IK pass and
// two-bone IK blended by constraint and rig weights.
#include "platform/animation.h"

#include <cmath>
#include <iterator>

#include "tests/support/engine_fixture.h"

namespace dmtest {
namespace {

using dm::GameObject;
using dm::Vec3;

class AnimationTest : public EngineTest {};

TEST_F(AnimationTest, ParametersReadBackAsSetAndUnsetOnesReadEmpty) {
  auto* a = dm::CreateObject("Figure")->AddComponent<dm::Animator>();
  EXPECT_FALSE(a->GetBool("Reverse"));
  EXPECT_EQ(a->GetFloat("Steer"), 0);
  EXPECT_FALSE(a->HasParameter("Steer"));
  a->SetBool("Reverse", true);
  a->SetFloat("Steer", -0.4f);
  a->SetInteger("Pose", 2);
  EXPECT_TRUE(a->GetBool("Reverse"));
  EXPECT_FLOAT_EQ(a->GetFloat("Steer"), -0.4f);
  EXPECT_EQ(a->GetInteger("Pose"), 2);
  EXPECT_TRUE(a->HasParameter("Steer"));
}

TEST_F(AnimationTest, ATriggerHoldsUntilTheAnimatorsFrameAndIsCountedEachTime) {
  auto* a = dm::CreateObject("Figure")->AddComponent<dm::Animator>();
  a->SetTrigger("Hit");
  a->SetTrigger("Hit");
  EXPECT_TRUE(a->GetTrigger("Hit"));
  Frames(1);
  EXPECT_FALSE(a->GetTrigger("Hit"));
  EXPECT_EQ(a->TriggerCount("Hit"), 2);
  a->SetTrigger("Shift");
  a->ResetTrigger("Shift");
  EXPECT_FALSE(a->GetTrigger("Shift"));
  EXPECT_EQ(a->TriggerCount("Shift"), 1);
}

struct Pinner : dm::Component, dm::AnimatorIKReceiver {
  bool pin = true;
  void OnAnimatorIK(int) override {
    auto* a = GetComponent<dm::Animator>();
    if (!pin) return;
    a->SetIKPositionWeight(dm::AvatarIKGoal::LeftHand, 1.5f);
    a->SetIKPosition(dm::AvatarIKGoal::LeftHand, {1, 2, 3});
  }
};

TEST_F(AnimationTest, TheIKPassAsksTheReceiversEveryFrameWhileTheAnimatorRuns) {
  GameObject* go = dm::CreateObject("Figure");
  auto* a = go->AddComponent<dm::Animator>();
  auto* p = go->AddComponent<Pinner>();
  Frames(2);
  EXPECT_EQ(a->ikPasses(), 2);
  EXPECT_FLOAT_EQ(a->GetIKPositionWeight(dm::AvatarIKGoal::LeftHand), 1);  // clamped
  EXPECT_EQ(a->GetIKPosition(dm::AvatarIKGoal::LeftHand), Vec3(1, 2, 3));
  // A goal holds for the pass that set it only.
  p->pin = false;
  Frames(1);
  EXPECT_FLOAT_EQ(a->GetIKPositionWeight(dm::AvatarIKGoal::LeftHand), 0);
  a->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(a->ikPasses(), 3);
}

class TwoBoneTest : public AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    figure_ = dm::CreateObject("Figure");
    figure_->AddComponent<dm::Animator>();
    rig_ = dm::CreateObject("Rig", &figure_->transform())->AddComponent<dm::Rig>();
    figure_->AddComponent<dm::RigBuilder>()->layers.push_back({rig_, true});
    GameObject* shoulder = dm::CreateObject("Shoulder", &figure_->transform());
    GameObject* elbow = dm::CreateObject("Elbow", &shoulder->transform());
    elbow->transform().SetLocalPosition({0, 0, 0.3f});
    tip_ = dm::CreateObject("Hand", &elbow->transform());
    tip_->transform().SetLocalPosition({0, -0.05f, 0.3f});
    target_ = dm::CreateObject("Target");
    ik_ = dm::CreateObject("Arm", rig_->transform())->AddComponent<dm::TwoBoneIKConstraint>();
    ik_->data.root = shoulder;
    ik_->data.mid = elbow;
    ik_->data.tip = tip_;
    ik_->data.target = target_;
  }
  GameObject* figure_ = nullptr;
  GameObject* tip_ = nullptr;
  GameObject* target_ = nullptr;
  dm::Rig* rig_ = nullptr;
  dm::TwoBoneIKConstraint* ik_ = nullptr;
};

TEST_F(TwoBoneTest, TheHandReachesATargetWithinReachAndKeepsTheBoneLengths) {
  const Vec3 targets[] = {{0.2f, 0.3f, 0.3f}, {-0.3f, -0.1f, 0.2f}, {0, 0.45f, 0.1f}};
  for (Vec3 t : targets) {
    SCOPED_TRACE(t.x);
    target_->transform().SetPosition(t);
    Frames(1);
    EXPECT_LT(Vec3::Distance(tip_->transform().position(), t), 1e-3f);
    Vec3 s = ik_->data.root->transform().position(), e = ik_->data.mid->transform().position();
    EXPECT_NEAR(Vec3::Distance(s, e), 0.3f, 1e-4f);
    EXPECT_NEAR(Vec3::Distance(e, tip_->transform().position()), std::sqrt(0.3f * 0.3f + 0.0025f),
                1e-4f);
  }
}

TEST_F(TwoBoneTest, WeightsBlendAndARigOfWeightZeroOrAStoppedAnimatorLeavesTheBones) {
  Vec3 rest = tip_->transform().position();
  target_->transform().SetPosition({0.3f, 0.2f, 0.2f});
  rig_->weight = 0;
  Frames(1);
  EXPECT_EQ(tip_->transform().position(), rest);
  rig_->weight = 1;
  figure_->GetComponent<dm::Animator>()->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(tip_->transform().position(), rest);
  figure_->GetComponent<dm::Animator>()->SetEnabled(true);
  ik_->weight = 0.5f;
  Frames(1);
  float half = Vec3::Distance(tip_->transform().position(), target_->transform().position());
  EXPECT_GT(half, 1e-3f);
  EXPECT_LT(half, Vec3::Distance(rest, target_->transform().position()));
}

// The builder heeds the animator its object holds at each frame: with the stopped one destroyed
// the rig solves again, and a new one made and stopped holds the bones again.
TEST_F(TwoBoneTest, TheBuilderHeedsTheAnimatorItsObjectHoldsAtEachFrame) {
  auto reaches = [&](Vec3 t) {
    target_->transform().SetPosition(t);
    Frames(1);
    return Vec3::Distance(tip_->transform().position(), t) < 1e-3f;
  };
  EXPECT_TRUE(reaches({0.2f, 0.3f, 0.3f}));
  auto* first = figure_->GetComponent<dm::Animator>();
  first->SetEnabled(false);
  EXPECT_FALSE(reaches({-0.3f, -0.1f, 0.2f}));
  dm::Destroy(first);
  EXPECT_TRUE(reaches({0, 0.45f, 0.1f}));
  auto* second = figure_->AddComponent<dm::Animator>();
  second->SetEnabled(false);
  EXPECT_FALSE(reaches({0.1f, -0.2f, 0.4f}));
  second->SetEnabled(true);
  EXPECT_TRUE(reaches({-0.2f, 0.2f, 0.35f}));
}

// The constraints solved are those under the rig at each frame: one switched off, moved out
// or destroyed stops bending the arm, one switched back on, moved in or made later starts.
TEST_F(TwoBoneTest, TheRigSolvesTheConstraintsItHoldsAtEachFrame) {
  // Each within reach and away from the others, so a hand left where it was reaches none.
  const Vec3 goals[] = {{0.2f, 0.3f, 0.3f},  {-0.3f, -0.1f, 0.2f}, {0, 0.45f, 0.1f},
                        {0.1f, -0.2f, 0.4f}, {-0.2f, 0.2f, 0.35f}, {0.3f, 0, 0.3f},
                        {0, -0.3f, 0.3f},    {-0.1f, 0.1f, 0.5f}};
  size_t next = 0;
  // Moves the target on and tells whether the next frame brings the hand to it.
  auto reaches = [&] {
    Vec3 t = goals[next++ % std::size(goals)];
    target_->transform().SetPosition(t);
    Frames(1);
    return Vec3::Distance(tip_->transform().position(), t) < 1e-3f;
  };
  GameObject* arm = ik_->gameObject();
  EXPECT_TRUE(reaches());
  arm->SetActive(false);
  EXPECT_FALSE(reaches());
  arm->SetActive(true);
  EXPECT_TRUE(reaches());
  arm->transform().SetParent(&figure_->transform());
  EXPECT_FALSE(reaches());
  auto* later =
      dm::CreateObject("Later", rig_->transform())->AddComponent<dm::TwoBoneIKConstraint>();
  later->data = ik_->data;
  EXPECT_TRUE(reaches());
  dm::Destroy(later->gameObject());
  Frames(1);
  EXPECT_FALSE(reaches());
}

}  // namespace
}  // namespace dmtest
