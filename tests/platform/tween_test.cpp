#include "platform/tween.h"

#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"

namespace {

using dm::Axis;
using dm::Ease;
using dm::Loop;
using dm::Space;
using dm::Vec3;
namespace Tween = dm::Tween;

constexpr float kTol = 1e-4f;

// A component with a float property, the kind a widget's alpha or a sprite's fill is.
struct Holder : dm::Component {
  float value = 0;
  float Get() const { return value; }
};

// Records the x of its object in OnUpdate and OnLateUpdate.
struct Watcher : dm::Component {
  std::vector<float> update, late;
  void OnUpdate() override { update.push_back(transform()->localPosition().x); }
  void OnLateUpdate() override { late.push_back(transform()->localPosition().x); }
};

class TweenTest : public dmtest::EngineTest {
 protected:
  dm::GameObject* Make(const std::string& name, Vec3 pos = {}) {
    dm::GameObject* go = engine().CreateObject(name);
    go->transform().SetLocalPosition(pos);
    return go;
  }
  dm::TweenHandle FloatOn(Holder* h, float to, float duration) {
    return Tween::Float(
        h, [h] { return h->Get(); }, [h](float v) { h->value = v; }, to, duration);
  }
};

void ExpectVec(Vec3 got, Vec3 want, float tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    auto e = static_cast<Ease>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(dm::EaseValue(e, 0), 0.0f);
    EXPECT_EQ(dm::EaseValue(e, 1), 1.0f);
    EXPECT_EQ(dm::EaseValue(e, -0.5f), 0.0f);
    EXPECT_EQ(dm::EaseValue(e, 1.5f), 1.0f);
    // No jump right after the start or right before the end.
    EXPECT_NEAR(dm::EaseValue(e, 1e-4f), 0.0f, 0.01f);
    EXPECT_NEAR(dm::EaseValue(e, 1 - 1e-4f), 1.0f, 0.01f);
  }
}

TEST(EaseTest, KnownValuesInBetween) {
  struct Case {
    Ease ease;
    float t, want;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InSine, 0.5f, 0.29289f},
      {Ease::OutSine, 0.5f, 0.70711f},    {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.5f, 0.5f},      {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::InOutElastic, 0.5f, 0.5f},   {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::OutBounce, 1 / 2.75f, 1.0f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(dm::EaseValue(c.ease, c.t), c.want, 1e-4f);
  }
  // Back overshoots past the end, its "in" form dips below the start; bounce never leaves [0, 1].
  float maxBack = 0, minInBack = 0;
  for (int i = 1; i < 100; ++i) {
    float t = i / 100.0f;
    maxBack = std::max(maxBack, dm::EaseValue(Ease::OutBack, t));
    minInBack = std::min(minInBack, dm::EaseValue(Ease::InBack, t));
    EXPECT_GE(dm::EaseValue(Ease::OutBounce, t), 0.0f);
    EXPECT_LE(dm::EaseValue(Ease::OutBounce, t), 1.0f + 1e-6f);
  }
  EXPECT_GT(maxBack, 1.05f);
  EXPECT_LT(minInBack, -0.05f);
}

TEST_F(TweenTest, MoveStandsAtExactValuesOnTheVirtualClockAndCompletesOnce) {
  auto* go = Make("Crate");
  int completed = 0;
  auto h = Tween::Move(&go->transform(), {6, 0, -3}, 1.0f).OnComplete([&] { ++completed; });
  EXPECT_TRUE(h.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 1);
  Frames(15);
  ExpectVec(go->transform().position(), {1.5f, 0, -0.75f});
  Frames(15);
  ExpectVec(go->transform().position(), {3, 0, -1.5f});
  Frames(30);
  EXPECT_EQ(go->transform().position(), (Vec3{6, 0, -3}));  // exact at the end
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(h.IsActive());
  // Nothing more happens, and a finished handle does nothing.
  go->transform().SetPosition({0, 0, 0});
  h.Complete();
  h.Kill(true);
  Frames(10);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(go->transform().position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, TweensMoveInThePhaseBeforeLateUpdate) {
  auto* go = Make("Crate");
  auto* w = go->AddComponent<Watcher>();
  Tween::Move(&go->transform(), {60, 0, 0}, 1.0f, Space::Local);
  Frames(2);
  ASSERT_EQ(w->update.size(), 2u);
  EXPECT_NEAR(w->update[0], 0, kTol);  // per-frame code sees last frame's value
  EXPECT_NEAR(w->late[0], 1, kTol);    // after-all code sees this frame's
  EXPECT_NEAR(w->update[1], 1, kTol);
  EXPECT_NEAR(w->late[1], 2, kTol);
}

TEST_F(TweenTest, TransformTargetsInWorldAndLocalSpace) {
  auto* parent = Make("Crane", {10, 0, 0});
  auto* a = engine().CreateObject("Hook", &parent->transform());
  auto* b = engine().CreateObject("Box", &parent->transform());
  auto* c = engine().CreateObject("Arm", &parent->transform());
  auto* d = engine().CreateObject("Tower");
  b->transform().SetLocalPosition({0, 5, 7});
  Tween::Move(&a->transform(), {1, 2, 3}, 0.5f, Space::Local);
  Tween::MoveAxis(&b->transform(), Axis::X, -110, 0.5f, Space::Local);
  Tween::Rotate(&c->transform(), Vec3{0, 90, 0}, 1.0f, Space::Local).SetEase(Ease::InOutSine);
  Tween::Scale(&d->transform(), {2, 2, 2}, 1.0f).From(Vec3{1.5f, 1.5f, 1.5f});
  Frames(30);
  ExpectVec(a->transform().localPosition(), {1, 2, 3});
  ExpectVec(a->transform().position(), {11, 2, 3});
  ExpectVec(b->transform().localPosition(), {-110, 5, 7});  // the other axes untouched
  EXPECT_NEAR(dm::Quat::Angle(c->transform().localRotation(), dm::Quat::Identity()), 45, 0.05f);
  ExpectVec(d->transform().localScale(), {1.75f, 1.75f, 1.75f});
  Frames(30);
  EXPECT_NEAR(c->transform().localEulerAngles().y, 90, 0.01f);
  EXPECT_EQ(d->transform().localScale(), (Vec3{2, 2, 2}));

  // A world move of a child lands on the world point whatever its parent.
  Tween::Move(&a->transform(), {0, 0, 0}, 0.25f);
  Frames(15);
  ExpectVec(a->transform().position(), {0, 0, 0});
  ExpectVec(a->transform().localPosition(), {-10, 0, 0});
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
  auto* go = Make("Carriage", {1, 0, 0});
  Tween::Move(&go->transform(), {5, 0, 0}, 1.0f).SetDelay(0.5f);
  Frames(15);
  // Someone moves it during the delay: the tween starts from there.
  go->transform().SetPosition({3, 0, 0});
  Frames(15);
  ExpectVec(go->transform().position(), {3, 0, 0});
  Frames(30);
  ExpectVec(go->transform().position(), {4, 0, 0});
  Frames(30);
  EXPECT_EQ(go->transform().position(), (Vec3{5, 0, 0}));

  // A value tween hands nothing to its callback before its delay has run out.
  std::vector<float> seen;
  Tween::Value(nullptr, 10, 20, 1.0f, [&](float v) { seen.push_back(v); }).SetDelay(1.0f);
  Frames(59);
  EXPECT_TRUE(seen.empty());
  Frames(31);
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back(), 15, kTol);
}

TEST_F(TweenTest, RealTimeTweenRunsAtTimeScaleZeroWhileGameTimeTweenStandsStill) {
  auto* h = Make("Mixer")->AddComponent<Holder>();
  auto* g = Make("Saw")->AddComponent<Holder>();
  h->value = 0;
  g->value = 0;
  FloatOn(h, -80, 1.0f).SetRealTime();
  int frozenUpdates = 0;
  FloatOn(g, 30, 1.0f).OnUpdate([&] { ++frozenUpdates; });
  engine().SetTimeScale(0);
  Frames(30);
  EXPECT_NEAR(h->value, -40, kTol);
  EXPECT_EQ(g->value, 0);
  EXPECT_EQ(frozenUpdates, 0);
  engine().SetTimeScale(0.5f);
  Frames(30);
  EXPECT_EQ(h->value, -80);
  EXPECT_NEAR(g->value, 7.5f, kTol);  // a quarter second of game time
  engine().SetTimeScale(1);
  Frames(45);
  EXPECT_EQ(g->value, 30);
}

TEST_F(TweenTest, CompleteKillAndCallbacks) {
  auto* h = Make("Bar")->AddComponent<Holder>();
  int completed = 0, updates = 0;
  auto t = FloatOn(h, 1, 1.0f).OnComplete([&] { ++completed; }).OnUpdate([&] { ++updates; });
  Frames(3);
  EXPECT_EQ(updates, 3);
  t.Complete();
  EXPECT_EQ(h->value, 1);
  EXPECT_EQ(completed, 1);
  Frames(60);
  EXPECT_EQ(completed, 1);

  // Kill: stops where it is, no completion; Kill(true): lands on the end and completes.
  h->value = 0;
  auto killed = FloatOn(h, 1, 1.0f).OnComplete([&] { ++completed; });
  Frames(30);
  killed.Kill();
  float at = h->value;
  Frames(60);
  EXPECT_EQ(h->value, at);
  EXPECT_FALSE(killed.IsActive());
  EXPECT_EQ(completed, 1);
  auto ended = FloatOn(h, 0.25f, 1.0f).OnComplete([&] { ++completed; });
  ended.Kill(true);
  EXPECT_EQ(h->value, 0.25f);
  EXPECT_EQ(completed, 2);

  // Complete without callbacks: the end value, nothing called.
  auto quiet = FloatOn(h, 0.75f, 1.0f).OnComplete([&] { ++completed; });
  quiet.Complete(false);
  EXPECT_EQ(h->value, 0.75f);
  EXPECT_EQ(completed, 2);
  EXPECT_FALSE(quiet.IsActive());
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  std::vector<float> restart, yoyo;
  int done = 0;
  Tween::Value(nullptr, 0, 1, 1.0f, [&](float v) { restart.push_back(v); }).SetLoops(2);
  Tween::Value(nullptr, 0, 1, 1.0f, [&](float v) { yoyo.push_back(v); })
      .SetLoops(2, Loop::Yoyo)
      .OnComplete([&] { ++done; });
  Frames(90);
  EXPECT_NEAR(restart.back(), 0.5f, kTol);
  EXPECT_NEAR(yoyo.back(), 0.5f, kTol);
  EXPECT_NEAR(yoyo[74], 0.75f, kTol);  // frame 75, 1.25 s: on its way back
  Frames(30);
  EXPECT_EQ(restart.back(), 1.0f);
  EXPECT_EQ(yoyo.back(), 0.0f);  // an even yoyo ends where it began
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0);

  // Endless loops never complete by themselves.
  int endless = 0;
  auto e =
      Tween::Value(nullptr, 0, 1, 0.25f, [](float) {}).SetLoops(-1).OnComplete([&] { ++endless; });
  Frames(600);
  EXPECT_TRUE(e.IsActive());
  EXPECT_EQ(endless, 0);
  e.Complete();
  EXPECT_EQ(endless, 1);
}

TEST_F(TweenTest, PauseHoldsTheTweenWhereItIs) {
  auto* h = Make("Bar")->AddComponent<Holder>();
  auto t = FloatOn(h, 1, 1.0f);
  Frames(30);
  t.Pause();
  EXPECT_TRUE(t.IsPaused());
  Frames(60);
  EXPECT_NEAR(h->value, 0.5f, kTol);
  t.Resume();
  Frames(15);
  EXPECT_NEAR(h->value, 0.75f, kTol);
}

TEST_F(TweenTest, FadeAndFillStayInZeroToOneWhilePlainValuesOvershoot) {
  auto* h = Make("Label")->AddComponent<Holder>();
  auto* f = Make("Sprite")->AddComponent<Holder>();
  float maxFade = 0, maxFill = 0, maxValue = 0;
  Tween::Fade(
      h, [h] { return h->Get(); },
      [&, h](float v) {
        h->value = v;
        maxFade = std::max(maxFade, v);
      },
      1, 1)
      .SetEase(Ease::OutBack);
  Tween::Fill(
      f, [f] { return f->Get(); },
      [&, f](float v) {
        f->value = v;
        maxFill = std::max(maxFill, v);
      },
      1, 1)
      .SetEase(Ease::OutElastic);
  Tween::Value(nullptr, 0, 1, 1, [&](float v) {
    maxValue = std::max(maxValue, v);
  }).SetEase(Ease::OutBack);
  Frames(60);
  EXPECT_EQ(maxFade, 1.0f);
  EXPECT_EQ(maxFill, 1.0f);
  EXPECT_GT(maxValue, 1.05f);
}

TEST_F(TweenTest, KillOnAnObjectEndsItsTweensAndItsComponentsOnly) {
  auto* car = Make("Car");
  auto* other = Make("Other");
  auto* a = car->AddComponent<Holder>();
  auto* b = car->AddComponent<Holder>();
  auto* c = other->AddComponent<Holder>();
  int completed = 0;
  Tween::Move(&car->transform(), {10, 0, 0}, 1).OnComplete([&] { ++completed; });
  FloatOn(a, 1, 1);
  FloatOn(b, 1, 1);
  FloatOn(c, 1, 1);
  Tween::Move(&other->transform(), {10, 0, 0}, 1);
  // A tween on the car inside a sequence owned by nobody stops too; the sequence goes on.
  auto seq = Tween::MakeSequence();
  float seqValue = 0;
  seq.Append(Tween::Move(&car->transform(), {0, 5, 0}, 1, Space::Local))
      .Join(Tween::Value(nullptr, 0, 1, 1, [&](float v) { seqValue = v; }));
  Frames(30);
  Tween::Kill(b);  // one component: only its own
  Frames(6);
  EXPECT_NEAR(b->value, 0.5f, kTol);
  EXPECT_NEAR(a->value, 0.6f, kTol);
  Tween::Kill(car);
  Vec3 carAt = car->transform().position();
  float aAt = a->value;
  Frames(60);
  EXPECT_EQ(car->transform().position(), carAt);
  EXPECT_EQ(a->value, aAt);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(c->value, 1);
  EXPECT_EQ(other->transform().position(), (Vec3{10, 0, 0}));
  EXPECT_EQ(seqValue, 1);

  // Kill with complete lands each on its end.
  FloatOn(a, 0, 1);
  Tween::Move(&car->transform(), {-4, 0, 0}, 1).OnComplete([&] { ++completed; });
  Frames(1);
  Tween::Kill(car, true);
  EXPECT_EQ(a->value, 0);
  EXPECT_EQ(car->transform().position(), (Vec3{-4, 0, 0}));
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DestroyedOwnersTweensStopSilently) {
  auto* go = Make("Bar");
  auto* h = go->AddComponent<Holder>();
  int calls = 0;
  // The setter and the callbacks write into the component: after it is gone any call would
  // touch freed memory (the sanitizer build catches that).
  auto t = Tween::Float(
               h, [h] { return h->value; },
               [h, &calls](float v) {
                 h->value = v;
                 ++calls;
               },
               1, 1)
               .OnUpdate([h] { h->value += 0; })
               .OnComplete([h] { h->value = 5; });
  auto move = Tween::Move(&go->transform(), {3, 3, 3}, 1);
  auto shake = Tween::ShakePosition(&go->transform(), 1, 0.5f);
  auto seq = Tween::MakeSequence(h);
  seq.AppendInterval(0.5f).AppendCallback([h] { h->value = -1; });
  Frames(10);
  int before = calls;
  engine().Destroy(go);
  Frames(1);  // destroyed at the end of this frame; its tweens ran in it
  EXPECT_EQ(calls, before + 1);
  Frames(120);
  EXPECT_EQ(calls, before + 1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(shake.IsActive());
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(Tween::ActiveCount(), 0);
  // Handles on gone tweens do nothing.
  t.Complete();
  seq.Kill(true);
  Tween::KillAll(true);
}

TEST_F(TweenTest, SequencePlaysItsItemsInTimeOrder) {
  auto* go = Make("Carriage");
  std::vector<std::string> log;
  float joined = 0;
  auto seq = Tween::MakeSequence();
  seq.Append(Tween::MoveAxis(&go->transform(), Axis::X, 10, 1).OnComplete([&] {
       log.push_back("travel");
     }))
      .Join(Tween::Value(nullptr, 0, 1, 0.5f, [&](float v) { joined = v; }).OnComplete([&] {
        log.push_back("joined");
      }))
      .AppendInterval(0.5f)
      .AppendCallback([&] { log.push_back("lower"); })
      .Append(Tween::MoveAxis(&go->transform(), Axis::Z, -1, 1))
      .InsertCallback(0.25f, [&] { log.push_back("quarter"); })
      .Insert(0, Tween::MoveAxis(&go->transform(), Axis::Y, 2, 0.5f).SetDelay(0.25f));
  seq.OnComplete([&] { log.push_back("done"); });
  EXPECT_EQ(Tween::ActiveCount(), 1);  // the tweens inside belong to the sequence
  Frames(15);
  EXPECT_NEAR(go->transform().position().x, 2.5f, kTol);
  EXPECT_NEAR(joined, 0.5f, kTol);
  EXPECT_NEAR(go->transform().position().y, 0, kTol);  // its delay holds it in its slot
  Frames(30);
  EXPECT_NEAR(go->transform().position().y, 2, kTol);
  Frames(45);  // 1.5 s: travel done, interval over, the callback ran, the last move starts
  EXPECT_EQ((std::vector<std::string>{"quarter", "joined", "travel", "lower"}), log);
  EXPECT_NEAR(go->transform().position().z, 0, kTol);
  Frames(30);
  EXPECT_NEAR(go->transform().position().z, -0.5f, kTol);
  Frames(30);
  ExpectVec(go->transform().position(), {10, 2, -1});
  EXPECT_EQ(log.back(), "done");
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, ALongFrameRunsEveryStepInOrderEachFromTheLastOnesEnd) {
  auto* go = Make("Arm");
  std::vector<std::string> log;
  auto seq = Tween::MakeSequence();
  seq.Append(
         Tween::Move(&go->transform(), {0, 0, 18}, 0.1f).OnComplete([&] { log.push_back("down"); }))
      .AppendCallback([&] { log.push_back("swing"); })
      .Append(Tween::Move(&go->transform(), {4, 0, 18}, 0.1f).OnUpdate([&] {
        // Starts where the first move ended, so half way z is still 18.
        log.push_back("z=" + std::to_string(static_cast<int>(go->transform().position().z)));
      }))
      .Append(Tween::Move(&go->transform(), {4, 0, 0}, 0.1f));
  engine().StepSeconds(0.25);
  EXPECT_EQ((std::vector<std::string>{"down", "swing", "z=18"}), log);
  ExpectVec(go->transform().position(), {4, 0, 9});
}

TEST_F(TweenTest, SequenceLoopsReplayFromTheFirstStartValues) {
  auto* go = Make("Box");
  int ticks = 0, done = 0;
  auto seq = Tween::MakeSequence(go);
  seq.Append(Tween::Move(&go->transform(), {1, 0, 0}, 0.5f))
      .AppendCallback([&] { ++ticks; })
      .AppendInterval(0.5f);
  seq.SetLoops(3).OnComplete([&] { ++done; });
  Frames(75);  // 1.25 s: second loop, half way along the move again
  ExpectVec(go->transform().position(), {0.5f, 0, 0});
  EXPECT_EQ(ticks, 1);
  // Long frames (1/3 s) carry over from one loop into the next.
  for (int i = 0; i < 4; ++i) engine().StepSeconds(1.0 / 3);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(done, 0);
  for (int i = 0; i < 4; ++i) engine().StepSeconds(1.0 / 3);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, SequenceWithRealTimeAndDelayAndPause) {
  float v = 0;
  auto seq = Tween::MakeSequence();
  seq.Append(Tween::Value(nullptr, 0, 1, 1, [&](float x) { v = x; }));
  seq.SetRealTime().SetDelay(0.5f);
  engine().SetTimeScale(0);
  Frames(60);
  EXPECT_NEAR(v, 0.5f, kTol);
  seq.Pause();
  Frames(60);
  EXPECT_NEAR(v, 0.5f, kTol);
  seq.Resume();
  Frames(30);
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, SequenceRefusesTweensThatAlreadyRunOrBelongElsewhere) {
  dmtest::LogCapture log;
  float v = 0;
  auto running = Tween::Value(nullptr, 0, 1, 1, [&](float x) { v = x; });
  Frames(1);
  auto seq = Tween::MakeSequence();
  seq.Append(running);
  EXPECT_TRUE(log.Contains("only a fresh tween"));
  auto fresh = Tween::Value(nullptr, 0, 1, 1, [](float) {});
  seq.Append(fresh);
  auto other = Tween::MakeSequence();
  other.Append(fresh);
  seq.Append(seq);
  EXPECT_TRUE(log.Contains("can't contain itself"));
  Frames(30);
  EXPECT_NEAR(v, 31 / 60.0f, kTol);  // still running on its own
  seq.AppendInterval(1);
  EXPECT_TRUE(log.Contains("once it has started"));
}

TEST_F(TweenTest, ShakeIsDeterministicStaysWithinItsStrengthAndEndsAtItsStart) {
  auto run = [&](uint64_t seed) {
    dm::Random::InitState(seed);
    auto* cam = Make("Camera", {1, 2, 3});
    std::vector<Vec3> path;
    Tween::ShakePosition(&cam->transform(), 0.5f, Vec3{0.3f, 0.3f, 0.3f}, 10, 90, true);
    for (int i = 0; i < 30; ++i) {
      engine().Step();
      path.push_back(cam->transform().localPosition());
      Vec3 off = cam->transform().localPosition() - Vec3{1, 2, 3};
      EXPECT_LE(std::abs(off.x), 0.3f + 1e-5f);
      EXPECT_LE(std::abs(off.y), 0.3f + 1e-5f);
      EXPECT_LE(std::abs(off.z), 0.3f + 1e-5f);
    }
    EXPECT_EQ(cam->transform().localPosition(), (Vec3{1, 2, 3}));
    return path;
  };
  auto a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  float biggest = 0;
  for (auto& p : a) biggest = std::max(biggest, (p - Vec3{1, 2, 3}).Length());
  EXPECT_GT(biggest, 0.05f);  // it did shake

  // A rotation shake ends on its start rotation.
  auto* arm = Make("Arm");
  arm->transform().SetLocalEulerAngles({0, 30, 0});
  dm::Quat start = arm->transform().localRotation();
  Tween::ShakeRotation(&arm->transform(), 0.5f, Vec3{0, 0, 20});
  Frames(10);
  EXPECT_GT(dm::Quat::Angle(arm->transform().localRotation(), start), 0.1f);
  Frames(30);
  EXPECT_LT(dm::Quat::Angle(arm->transform().localRotation(), start), 1e-3f);
}

TEST_F(TweenTest, CallbacksMayMakeAndKillTweens) {
  auto* h = Make("Bar")->AddComponent<Holder>();
  std::vector<float> second;
  // A completion that starts the next tween: the next one waits for the next frame.
  FloatOn(h, 1, 0.5f).OnComplete([&] {
    Tween::Value(nullptr, 0, 1, 0.5f, [&](float v) { second.push_back(v); });
  });
  Frames(30);
  EXPECT_TRUE(second.empty());
  Frames(1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NEAR(second[0], 1 / 30.0f, kTol);

  // KillAll from inside a callback, with other tweens still to advance in the same pass.
  int later = 0;
  Tween::Value(nullptr, 0, 1, 1, [](float) {}).OnUpdate([] { Tween::KillAll(); });
  Tween::Value(nullptr, 0, 1, 1, [&](float) { ++later; });
  Frames(3);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(Tween::ActiveCount(), 0);

  // A tween completing itself from its own update.
  int completed = 0;
  dm::TweenHandle self;
  self = Tween::Value(nullptr, 0, 1, 1, [](float) {
         }).OnUpdate([&] {
             self.Complete();
           }).OnComplete([&] { ++completed; });
  Frames(3);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillAllEndsEverythingWithOrWithoutCompletion) {
  auto* go = Make("Car");
  int completed = 0;
  Tween::Move(&go->transform(), {1, 0, 0}, 1).OnComplete([&] { ++completed; });
  Tween::MakeSequence().Append(Tween::Value(nullptr, 0, 1, 1, [](float) {})).OnComplete([&] {
    ++completed;
  });
  Tween::SetCapacity(1250, 50);
  Frames(2);
  Tween::KillAll();
  EXPECT_EQ(Tween::ActiveCount(), 0);
  Frames(60);
  EXPECT_EQ(completed, 0);
  Tween::Move(&go->transform(), {2, 0, 0}, 1).OnComplete([&] { ++completed; });
  Tween::KillAll(true);
  EXPECT_EQ(go->transform().position(), (Vec3{2, 0, 0}));
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, BadCallsSayWhatIsWrongAndChangeNothing) {
  dmtest::LogCapture log;
  auto none = Tween::Move(nullptr, {1, 1, 1}, 1);
  EXPECT_FALSE(none.IsActive());
  none.SetDelay(1).SetEase(Ease::OutQuad).OnComplete([] {});
  EXPECT_TRUE(log.Contains("no transform"));
  auto* go = Make("Box");
  Tween::Move(&go->transform(), {1, 0, 0}, 1).From(2.0f);
  EXPECT_TRUE(log.Contains("does not fit"));
  auto zero = Tween::Move(&go->transform(), {5, 0, 0}, 0);
  Frames(1);
  EXPECT_FALSE(zero.IsActive());
  EXPECT_NEAR(go->transform().position().x, 5, kTol);
}

// Tests make a fresh engine per case: what an earlier engine left running must not run on.
TEST(TweenEngineTest, ANewEngineStartsWithoutTheLastOnesTweens) {
  int oldCalls = 0;
  {
    dm::Engine first;
    Tween::Value(nullptr, 0, 1, 10, [&](float) { ++oldCalls; });
    first.Step();
    first.Step();
  }
  EXPECT_EQ(oldCalls, 2);
  dm::Engine second;
  int newCalls = 0;
  Tween::Value(nullptr, 0, 1, 10, [&](float) { ++newCalls; });
  second.Step();
  EXPECT_EQ(oldCalls, 2);
  EXPECT_EQ(newCalls, 1);
  EXPECT_EQ(Tween::ActiveCount(), 1);
}

}  // namespace

namespace {
struct SpanCase {
  double seconds;
  int fps;
  int frames;  // the frame in which a span of `seconds` ends
};
// Float spans a hair above their decimal (0.15f) and below it (0.1f), between frames, long.
const SpanCase kSpanCases[] = {
    {0.15, 60, 9}, {0.1, 50, 5}, {0.3, 60, 18}, {0.7, 10, 7}, {0.02, 60, 2}, {600.1, 50, 30005},
};
}  // namespace

// A tween's duration, its delay and a sequence's interval end in the first frame that covers
// them, never a frame later through the rounding of a float duration or of summed frame times.
TEST_F(TweenTest, DurationsAndDelaysEndInTheFrameThatCoversThem) {
  for (const SpanCase& c : kSpanCases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(c.fps) + " fps");
    engine_.reset();
    engine_ = std::make_unique<dm::Engine>(dm::MakeVirtualClock());
    engine().SetTargetFrameRate(c.fps);
    const float s = static_cast<float>(c.seconds);
    int64_t ran = -1, delayed = -1, interval = -1, realTime = -1;
    auto now = [] { return dm::Time::frameCount(); };
    Tween::Value(nullptr, 0, 1, s, nullptr).OnComplete([&] { ran = now(); });
    Tween::Value(nullptr, 0, 1, 0, nullptr).SetDelay(s).OnComplete([&] { delayed = now(); });
    Tween::MakeSequence().AppendInterval(s).AppendCallback([&] { interval = now(); });
    engine().SetTimeScale(0);
    Tween::Value(nullptr, 0, 1, s, nullptr).SetRealTime().OnComplete([&] { realTime = now(); });
    while (now() < c.frames + 1) engine().Step();
    EXPECT_EQ(realTime, c.frames);
    EXPECT_EQ(ran, -1) << "game time stands still";
    engine().SetTimeScale(1);
    int64_t start = now();
    while (now() < start + c.frames + 1) engine().Step();
    EXPECT_EQ(ran - start, c.frames);
    EXPECT_EQ(delayed - start, c.frames);
    EXPECT_EQ(interval - start, c.frames);
  }
}
