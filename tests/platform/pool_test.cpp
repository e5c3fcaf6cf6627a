/*
 * Checks how spawned objects return to the pool and come out again, at once or after a delay in
 * game time. The fixture registers a factory that adds a counting component and then loads it as a
 * template, from which the tests spawn. What the pool keeps and which returns are pending is
 * reached through free functions, not through an object a test owns, so the last test checks that
 * a scene change and a new engine clear it.
 */
#include "platform/pool.h"

#include "tests/support/engine_fixture.h"

namespace {

using dm::GameObject;
using dm::Vec3;
namespace Pool = dm::Pool;

// Counts its callbacks, so a reuse shows as a second enable without a second creation.
struct Counter : dm::Component {
  int created = 0, enabled = 0, destroyed = 0;
  void OnCreate() override { ++created; }
  void OnEnable() override { ++enabled; }
  void OnDestroy() override { ++destroyed; }
};

class PoolTest : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because engine() is used right after it, and the name must be
    // registered before LoadTemplate can find it.
    EngineTest::SetUp();
    engine().RegisterTemplate("Spark", [] {
      GameObject* go = dm::CreateObject("Spark");
      go->AddComponent<Counter>();
      return go;
    });
    spark = engine().LoadTemplate("Spark");
  }
  dm::TemplateRef spark;
};

TEST_F(PoolTest, AReturnedObjectIsKeptAndServedAgainInsteadOfANewOne) {
  GameObject* parent = engine().CreateObject("Car");
  GameObject* a = Pool::Spawn(*spark, {1, 2, 3}, dm::Quat::Identity(), &parent->transform());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  EXPECT_NEAR(a->transform().position().y, 2, 1e-5f);

  Pool::Return(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform().parent(), nullptr) << "kept apart from what it hung on";
  EXPECT_EQ(Pool::KeptCount("Spark"), 1);

  GameObject* b = Pool::Spawn(*spark, {5, 0, 0}, dm::Quat::Identity());
  EXPECT_EQ(b, a);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_NEAR(b->transform().position().x, 5, 1e-5f);
  auto* c = b->GetComponent<Counter>();
  EXPECT_EQ(c->created, 1);
  // One enable from the first spawn and one from the reuse; created stays at 1 because the
  // component was kept with its object.
  EXPECT_EQ(c->enabled, 2);
  EXPECT_EQ(Pool::KeptCount("Spark"), 0);
  EXPECT_NE(Pool::Spawn(*spark, {}, dm::Quat::Identity()), a) << "an empty pool makes a new one";
}

TEST_F(PoolTest, TimedReturnsCountGameTimeAndAnObjectFromOutsideIsDestroyed) {
  GameObject* pooled = Pool::Spawn(*spark, {}, dm::Quat::Identity());
  GameObject* loose = engine().CreateObject("LooseWheel");
  // The loose object is destroyed, so its raw pointer would dangle; the Ref can still be tested
  // afterwards. The pooled one is merely switched off and stays readable.
  dm::Ref<GameObject> looseRef(loose);
  Pool::Return(pooled, 0.5f);
  Pool::Return(loose, 0.5f);
  EXPECT_TRUE(Pool::ReturnPending(pooled));
  Frames(29);  // 60 frames a second: 0.5 s is 30 frames
  EXPECT_TRUE(pooled->activeSelf());
  EXPECT_TRUE(looseRef);
  Frames(1);
  EXPECT_FALSE(pooled->activeSelf());
  EXPECT_FALSE(Pool::ReturnPending(pooled));
  Frames(1);
  EXPECT_FALSE(looseRef) << "destroyed, not kept";
  EXPECT_EQ(Pool::KeptCount("LooseWheel"), 0);

  // Time scale 0 holds a return.
  GameObject* held = Pool::Spawn(*spark, {}, dm::Quat::Identity());
  Pool::Return(held, 0.1f);
  dm::Time::SetTimeScale(0);
  // These 30 frames would be five times the 0.1 s delay at normal scale. Once the scale is 1 again
  // the full 6 frames are still due.
  Frames(30);
  EXPECT_TRUE(held->activeSelf());
  dm::Time::SetTimeScale(1);
  Frames(6);
  EXPECT_FALSE(held->activeSelf());
}

TEST_F(PoolTest, ReturningAgainReplacesTheTimeCancellingKeepsItAndAGoneObjectIsForgotten) {
  GameObject* a = Pool::Spawn(*spark, {}, dm::Quat::Identity());
  Pool::Return(a, 0.1f);
  Pool::Return(a, 1.0f);
  // Frame 10 is past the first delay (6 frames) but well before the second (60 frames).
  Frames(10);
  EXPECT_TRUE(a->activeSelf()) << "the later time counts";
  Pool::CancelReturn(a);
  Frames(120);
  EXPECT_TRUE(a->activeSelf());

  GameObject* b = Pool::Spawn(*spark, {}, dm::Quat::Identity());
  Pool::Return(b, 0.1f);
  // The return was due at frame 6, after the object is gone; it must not put a dead object among
  // the kept ones.
  dm::Destroy(b);
  Frames(10);
  EXPECT_EQ(Pool::KeptCount("Spark"), 0);
}

TEST_F(PoolTest, KeptObjectsGoWithTheSceneAndANewEngineStartsEmpty) {
  engine().RegisterScene({"Next", [] {}});
  GameObject* a = Pool::Spawn(*spark, {}, dm::Quat::Identity());
  GameObject* b = Pool::Spawn(*spark, {}, dm::Quat::Identity());
  Pool::Return(a);
  // 5 s is 300 frames, so this return is still pending when the scene changes, while the other
  // object is already kept.
  Pool::Return(b, 5);
  ASSERT_TRUE(engine().LoadScene("Next"));
  Frames(2);
  EXPECT_EQ(Pool::KeptCount("Spark"), 0);
  EXPECT_TRUE(Pool::Spawn(*spark, {}, dm::Quat::Identity()));

  // Reset first: assigning the new engine directly would construct it while the old one was still
  // alive.
  engine_.reset();
  engine_ = std::make_unique<dm::Engine>();
  EXPECT_EQ(Pool::KeptCount("Spark"), 0);
  GameObject* fresh = engine_->CreateObject("Fresh");
  EXPECT_FALSE(Pool::ReturnPending(fresh));
}

}  // namespace
