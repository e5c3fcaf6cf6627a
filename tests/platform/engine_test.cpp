#include "platform/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/engine_fixture.h"

using namespace dm;
using dmtest::EngineTest;

namespace {

// Writes every callback it gets into a shared journal, as "<tag>:<callback>".
std::vector<std::string>* g_journal = nullptr;

class Probe : public Component {
 public:
  explicit Probe(std::string tag) : tag_(std::move(tag)) {}
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnFixedStep() override { Note("fixed"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void OnApplicationFocus(bool f) override { Note(f ? "focus" : "blur"); }
  bool quietFrames = false;

 private:
  void Note(const char* what) {
    if (quietFrames && (std::string(what) == "update" || std::string(what) == "late" ||
                        std::string(what) == "fixed"))
      return;
    if (g_journal) g_journal->push_back(tag_ + ":" + what);
  }
  std::string tag_;
};

// Looks for a sibling in OnCreate: only works if the whole template exists by then.
class NeedsSibling : public Component {
 public:
  void OnCreate() override { found = GetComponent<Probe>() != nullptr; }
  bool found = false;
};

class EngineCore : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_journal = &journal;
  }
  void TearDown() override {
    EngineTest::TearDown();
    g_journal = nullptr;
  }
  std::vector<std::string> journal;
};

}  // namespace

TEST_F(EngineCore, CreationAndEnableRunInsideAddComponentThenStartBeforeFirstUpdate) {
  GameObject* a = CreateObject("a");
  a->AddComponent<Probe>("a");
  EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "a:enable"}));
  GameObject* b = CreateObject("b");
  b->AddComponent<Probe>("b")->quietFrames = true;
  journal.clear();
  engine().SetFixedDeltaTime(1.0f);  // no physics step in a 1/60 s frame
  Frames(1);
  // Creation order among objects; starts first, then updates, then late updates.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "b:start", "a:update", "a:late"}));
}

TEST_F(EngineCore, StartRunsBeforeTheFirstPhysicsStep) {
  GameObject* a = CreateObject("a");
  a->AddComponent<Probe>("a");
  journal.clear();
  engine().SetFixedDeltaTime(1.0f / 60.0f);
  Frames(1);
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(journal[0], "a:start");
  EXPECT_EQ(journal[1], "a:fixed");
}

namespace {
// Makes another object on its first frame, as a match bootstrap makes its mode manager.
class Spawner : public Component {
 public:
  void OnStart() override { CreateObject("made")->AddComponent<Probe>("m")->quietFrames = true; }
};
}  // namespace

TEST_F(EngineCore, ComponentMadeDuringAFrameHasItsFirstFrameInTheNext) {
  CreateObject("s")->AddComponent<Spawner>();
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"m:create", "m:enable"}));
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"m:create", "m:enable", "m:start"}));
}

TEST_F(EngineCore, TemplateComponentsFindTheirSiblingsInOnCreate) {
  engine().RegisterTemplate("Things/Pair", [] {
    GameObject* g = CreateObject("Pair");
    g->AddComponent<NeedsSibling>();
    g->AddComponent<Probe>("p");
    CreateObject("Child", &g->transform())->AddComponent<Probe>("c");
    return g;
  });
  auto t = engine().LoadTemplate("Things/Pair");
  ASSERT_TRUE(t);
  GameObject* go = Instantiate(*t, Vec3{1, 2, 3}, Quat::Identity());
  ASSERT_NE(go, nullptr);
  EXPECT_TRUE(go->GetComponent<NeedsSibling>()->found);
  EXPECT_EQ(go->transform().position(), (Vec3{1, 2, 3}));
  // Both ran inside Instantiate, in the order they were added.
  EXPECT_EQ(journal, (std::vector<std::string>{"p:create", "p:enable", "c:create", "c:enable"}));
}

TEST_F(EngineCore, MissingTemplateIsOneClearLine) {
  dmtest::LogCapture log;
  EXPECT_EQ(engine().LoadTemplate("ReadyCars/Nope"), nullptr);
  EXPECT_EQ(log.CountAlerts(), 1u);
  EXPECT_TRUE(log.Contains("ReadyCars/Nope"));
}

TEST_F(EngineCore, InactiveObjectDefersCreationUntilActivatedAndCascadesToChildren) {
  GameObject* parent = CreateObject("parent");
  parent->SetActive(false);
  GameObject* child = CreateObject("child", &parent->transform());
  child->AddComponent<Probe>("c");
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"c:create", "c:enable"}));
  journal.clear();
  parent->SetActive(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"c:disable"}));
  EXPECT_TRUE(child->activeSelf());
}

TEST_F(EngineCore, DisabledComponentGetsNoFrameCallbacks) {
  GameObject* a = CreateObject("a");
  Probe* p = a->AddComponent<Probe>("a");
  p->SetEnabled(false);
  journal.clear();
  Frames(2);
  EXPECT_TRUE(journal.empty());
  p->SetEnabled(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:enable"}));
}

// Overrides only the update, and one that inherits that override without declaring its own.
class UpdateOnly : public Component {
 public:
  explicit UpdateOnly(std::string tag) : tag_(std::move(tag)) {}
  void OnUpdate() override {
    if (g_journal) g_journal->push_back(tag_ + ":update");
  }

 private:
  std::string tag_;
};
class InheritsUpdate : public UpdateOnly {
 public:
  using UpdateOnly::UpdateOnly;
};
class Quiet : public Component {};

TEST_F(EngineCore, FrameCallbacksReachInheritedOverridesInCreationOrderAsComponentsComeAndGo) {
  GameObject* a = CreateObject("a");
  a->AddComponent<InheritsUpdate>("a");
  GameObject* b = CreateObject("b");
  b->AddComponent<Quiet>();
  GameObject* c = CreateObject("c");
  c->AddComponent<UpdateOnly>("c");
  Frames(2);
  journal.clear();
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:update", "c:update"}));
  // b gets its first frame component late: it still comes between a and c, from its first
  // frame on; a Probe gets every kind of callback.
  b->AddComponent<Probe>("b");
  GameObject* d = CreateObject("d");
  d->AddComponent<UpdateOnly>("d");
  journal.clear();
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"b:start", "b:fixed", "a:update", "b:update",
                                               "c:update", "d:update", "b:late"}));
  Destroy(a);
  Frames(1);
  journal.clear();
  Frames(1);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"b:fixed", "b:update", "c:update", "d:update", "b:late"}));
}

namespace {
// Does what it is told on its next update, after noting the update.
class Meddler : public UpdateOnly {
 public:
  using UpdateOnly::UpdateOnly;
  std::function<void()> once;
  void OnUpdate() override {
    UpdateOnly::OnUpdate();
    if (auto f = std::exchange(once, nullptr)) f();
  }
};
}  // namespace

// What one callback does to the others during a walk counts from the very next call on: a
// component switched off, destroyed or on an object switched off is passed over, one added waits
// for its first frame, and the walks after the frame's destruction go on in the same order.
TEST_F(EngineCore, AWalkSeesWhatEachCallbackChangesFromTheNextCallOn) {
  GameObject* a = CreateObject("a");
  auto* m = a->AddComponent<Meddler>("m");
  auto* a2 = a->AddComponent<UpdateOnly>("a2");
  GameObject* b = CreateObject("b");
  b->AddComponent<UpdateOnly>("b1");
  b->AddComponent<Quiet>();
  auto* b2 = b->AddComponent<UpdateOnly>("b2");
  GameObject* c = CreateObject("c");
  auto* c1 = c->AddComponent<UpdateOnly>("c1");
  GameObject* d = CreateObject("d");
  d->AddComponent<UpdateOnly>("d1");
  engine().SetFixedDeltaTime(1.0f);
  Frames(2);
  struct Case {
    const char* what;
    std::function<void()> meddle;
    std::vector<std::string> thisFrame, nextFrame;
  };
  const std::vector<Case> cases = {
      {"switches off a later sibling and another object's component",
       [&] {
         a2->SetEnabled(false);
         b2->SetEnabled(false);
       },
       {"m:update", "b1:update", "c1:update", "d1:update"},
       {"m:update", "b1:update", "c1:update", "d1:update"}},
      {"switches them on again: they had started, so they are called at once",
       [&] {
         a2->SetEnabled(true);
         b2->SetEnabled(true);
       },
       {"m:update", "a2:update", "b1:update", "b2:update", "c1:update", "d1:update"},
       {"m:update", "a2:update", "b1:update", "b2:update", "c1:update", "d1:update"}},
      {"switches off a later object, then adds an updating component to an earlier one",
       [&] {
         c->SetActive(false);
         a->AddComponent<UpdateOnly>("a3");
       },
       {"m:update", "a2:update", "b1:update", "b2:update", "d1:update"},
       {"m:update", "a2:update", "a3:update", "b1:update", "b2:update", "d1:update"}},
      {"destroys a component of a later object and a whole object",
       [&] {
         c->SetActive(true);
         Destroy(b2);
         Destroy(d);
       },
       {"m:update", "a2:update", "a3:update", "b1:update", "c1:update"},
       {"m:update", "a2:update", "a3:update", "b1:update", "c1:update"}},
      {"switches off its own object: the rest of it waits",
       [&] { a->SetActive(false); },
       {"m:update", "b1:update", "c1:update"},
       {"b1:update", "c1:update"}},
  };
  for (const Case& k : cases) {
    m->once = k.meddle;
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, k.thisFrame) << k.what;
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, k.nextFrame) << k.what << " (next frame)";
  }
  // Made later, the object comes after the others whatever the order of the components' adding.
  a->SetActive(true);
  GameObject* e = CreateObject("e");
  e->AddComponent<UpdateOnly>("e1");
  c1->gameObject()->AddComponent<UpdateOnly>("c2");
  Frames(1);
  journal.clear();
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"m:update", "a2:update", "a3:update", "b1:update",
                                               "c1:update", "c2:update", "e1:update"}));
}

// Each walk counts its calls; a component destroyed in the fixed step still gets none of the
// later walks of that frame, and the phases keep their own lists.
TEST_F(EngineCore, EachPhaseCallsOnlyItsOwnComponentsAndCountsThem) {
  class FixedOnly : public Component {
   public:
    void OnFixedStep() override {
      if (g_journal) g_journal->push_back("f:fixed");
      if (victim) Destroy(std::exchange(victim, nullptr));
    }
    Component* victim = nullptr;
  };
  GameObject* a = CreateObject("a");
  auto* f = a->AddComponent<FixedOnly>();
  GameObject* b = CreateObject("b");
  b->AddComponent<UpdateOnly>("u");
  auto* p = b->AddComponent<Probe>("p");
  // One physics step in every frame.
  engine().SetFixedDeltaTime(0.25f);
  auto frame = [&] { engine().StepSeconds(0.25); };
  frame();
  frame();
  journal.clear();
  uint64_t before = engine().callbackCount();
  frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"f:fixed", "p:fixed", "u:update", "p:update",
                                               "p:late"}));
  EXPECT_EQ(engine().callbackCount() - before, 5u);
  f->victim = p;
  journal.clear();
  frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"f:fixed", "u:update", "p:disable", "p:destroy"}));
  journal.clear();
  frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"f:fixed", "u:update"}));
}

TEST_F(EngineCore, DestructionIsDeferredAndHandlesReadEmptyAfterwards) {
  GameObject* parent = CreateObject("parent");
  parent->AddComponent<Probe>("p")->quietFrames = true;
  GameObject* child = CreateObject("child", &parent->transform());
  Probe* cp = child->AddComponent<Probe>("c");
  cp->quietFrames = true;
  Ref<GameObject> rp(parent), rc(child);
  Ref<Probe> rprobe(cp);
  journal.clear();
  Destroy(parent);
  EXPECT_TRUE(rp);  // still there until the end of the frame
  EXPECT_TRUE(rc);
  Frames(1);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rprobe);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"p:disable", "c:disable", "p:destroy", "c:destroy"}));
  EXPECT_TRUE(engine().Objects().empty());
}

// Every change that can change what a walk under an object finds counts once more; moving a
// pose or switching a component off does not.
TEST_F(EngineCore, TreeChangesCountWhatAWalkOfATreeCouldFindDifferently) {
  Engine& e = engine();
  GameObject* root = CreateObject("Root");
  GameObject* a = CreateObject("A", &root->transform());
  GameObject* b = CreateObject("B", &root->transform());
  Component* q = nullptr;
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"made", [&] { CreateObject("C", &root->transform()); }},
      {"component added", [&] { q = a->AddComponent<Quiet>(); }},
      {"re-parented", [&] { b->transform().SetParent(&a->transform()); }},
      {"moved among siblings", [&] { b->transform().SetSiblingIndex(0); }},
      {"deactivated", [&] { a->SetActive(false); }},
      {"activated", [&] { a->SetActive(true); }},
      {"component destroyed", [&] { Destroy(q); }},
      {"object destroyed", [&] { Destroy(b); }},
  };
  for (const auto& [what, change] : changes) {
    uint64_t before = e.treeChanges();
    change();
    EXPECT_GT(e.treeChanges(), before) << what;
  }
  Component* kept = a->AddComponent<Quiet>();
  uint64_t before = e.treeChanges();
  a->transform().SetPosition({1, 2, 3});
  kept->SetEnabled(false);
  EXPECT_EQ(e.treeChanges(), before);
}

TEST_F(EngineCore, DelayedDestroyCountsGameTime) {
  Ref<GameObject> g(CreateObject("g"));
  Destroy(g.get(), 1.0f);
  engine().RunFor(0.9);
  EXPECT_TRUE(g);
  engine().RunFor(0.2);
  EXPECT_FALSE(g);
}

TEST_F(EngineCore, SceneChangeKeepsOnlyPersistentObjects) {
  std::vector<std::string> entered;
  engine().sceneLoaded.Add([&](const std::string& n) { entered.push_back(n); });
  engine().RegisterScene({"Menu", [] { CreateObject("MenuThing"); }, 0.01f});
  engine().RegisterScene({"Match", [] { CreateObject("MatchThing"); }, 0.02f});
  ASSERT_TRUE(engine().LoadScene("Menu"));
  Frames(1);
  EXPECT_EQ(engine().ActiveScene(), "Menu");
  EXPECT_FLOAT_EQ(engine().fixedDeltaTime(), 0.01f);
  GameObject* keep = CreateObject("Keeper");
  CreateObject("KeeperChild", &keep->transform());
  MakePersistent(keep);
  Ref<GameObject> menuThing(GameObject::Find("MenuThing"));
  ASSERT_TRUE(menuThing);
  engine().LoadScene("Match");
  Frames(1);
  EXPECT_FALSE(menuThing);
  EXPECT_NE(GameObject::Find("Keeper/KeeperChild"), nullptr);
  EXPECT_NE(GameObject::Find("MatchThing"), nullptr);
  EXPECT_FLOAT_EQ(engine().fixedDeltaTime(), 0.02f);
  EXPECT_EQ(entered, (std::vector<std::string>{"Menu", "Match"}));
}

TEST_F(EngineCore, UnknownSceneChangesNothing) {
  engine().RegisterScene({"Menu", [] { CreateObject("MenuThing"); }});
  engine().LoadScene("Menu");
  Frames(1);
  dmtest::LogCapture log;
  EXPECT_FALSE(engine().LoadScene("Nowhere"));
  EXPECT_EQ(engine().LoadSceneAsync("Nowhere"), nullptr);
  Frames(2);
  EXPECT_EQ(engine().ActiveScene(), "Menu");
  EXPECT_NE(GameObject::Find("MenuThing"), nullptr);
  EXPECT_EQ(log.CountAlerts(), 2u);
  EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(EngineCore, AsyncLoadClimbsToNinetyPercentAndWaitsForActivation) {
  engine().RegisterScene({"Match", [] { CreateObject("MatchThing"); }});
  auto op = engine().LoadSceneAsync("Match");
  ASSERT_TRUE(op);
  op->allowSceneActivation = false;
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    seen.push_back(op->progress);
  }
  EXPECT_GT(seen[0], 0.0f);
  EXPECT_LT(seen[0], 0.9f);
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(GameObject::Find("MatchThing"), nullptr);
  bool completed = false;
  op->completed.Add([&] { completed = true; });
  op->allowSceneActivation = true;
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(engine().ActiveScene(), "Match");
}

TEST_F(EngineCore, FocusReachesActiveComponents) {
  CreateObject("a")->AddComponent<Probe>("a");
  GameObject* off = CreateObject("b");
  off->AddComponent<Probe>("b");
  off->SetActive(false);
  journal.clear();
  engine().SetFocus(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:blur"}));
}

// ------------------------------------------------------------------------------------------
// Routines and delayed calls

namespace {
class Runner : public Component {
 public:
  std::vector<std::string> log;
  Routine WaitGame(float s) {
    co_await WaitForSeconds(s);
    log.push_back("game");
  }
  Routine WaitReal(float s) {
    co_await WaitForRealSeconds(s);
    log.push_back("real");
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFrame();
      log.push_back("frame" + std::to_string(Time::frameCount()));
    }
  }
  Routine Steps(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFixedStep();
      log.push_back("step");
    }
  }
  Routine Child() {
    log.push_back("child-begin");
    co_await WaitForSeconds(0.5f);
    log.push_back("child-end");
  }
  Routine Parent() {
    log.push_back("parent-begin");
    co_await Child();
    log.push_back("parent-end");
  }
  Routine Forever() {
    for (;;) {
      co_await NextFrame();
      ++ticks;
    }
  }
  Routine EndFrame() {
    co_await EndOfFrame();
    log.push_back("eof");
  }
  int ticks = 0;
};
}  // namespace

TEST_F(EngineTest, RoutineRunsToItsFirstWaitInsideStart) {
  auto* r = CreateObject("r")->AddComponent<Runner>();
  r->StartRoutine(r->Parent());
  EXPECT_EQ(r->log, (std::vector<std::string>{"parent-begin", "child-begin"}));
  engine().RunFor(0.6);
  EXPECT_EQ(r->log,
            (std::vector<std::string>{"parent-begin", "child-begin", "child-end", "parent-end"}));
  EXPECT_EQ(engine().RunningRoutines(), 0u);
}

TEST_F(EngineTest, GameSecondsStandStillAtTimeScaleZeroRealSecondsGoOn) {
  auto* r = CreateObject("r")->AddComponent<Runner>();
  r->StartRoutine(r->WaitGame(1.0f));
  r->StartRoutine(r->WaitReal(1.0f));
  engine().SetTimeScale(0);
  int64_t stepsBefore = engine().fixedStepCount();
  Frames(120);  // two real seconds
  EXPECT_EQ(r->log, (std::vector<std::string>{"real"}));
  EXPECT_EQ(engine().fixedStepCount(), stepsBefore);  // no physics at time scale 0
  engine().SetTimeScale(1);
  engine().RunFor(1.05);
  EXPECT_EQ(r->log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(EngineTest, WaitsResumeAtTheRightPhase) {
  auto* r = CreateObject("r")->AddComponent<Runner>();
  Frames(1);
  int64_t f = Time::frameCount();
  r->StartRoutine(r->Frames(2));
  Frames(2);
  EXPECT_EQ(r->log, (std::vector<std::string>{"frame" + std::to_string(f + 1),
                                              "frame" + std::to_string(f + 2)}));
  r->log.clear();
  r->StartRoutine(r->EndFrame());
  Frames(1);
  EXPECT_EQ(r->log, (std::vector<std::string>{"eof"}));
  r->log.clear();
  engine().SetFixedDeltaTime(0.005f);  // a 1/60 s frame holds three steps
  r->StartRoutine(r->Steps(3));
  Frames(1);
  EXPECT_EQ(r->log.size(), 3u);
}

TEST_F(EngineTest, RoutinesStopByHandleAndWithTheirObjectButNotWithTheComponent) {
  GameObject* g = CreateObject("r");
  auto* r = g->AddComponent<Runner>();
  auto h = r->StartRoutine(r->Forever());
  Frames(3);
  EXPECT_EQ(r->ticks, 3);
  r->SetEnabled(false);  // disabling the component keeps its routines
  Frames(2);
  EXPECT_EQ(r->ticks, 5);
  r->StopRoutine(h);
  Frames(2);
  EXPECT_EQ(r->ticks, 5);
  r->SetEnabled(true);
  r->StartRoutine(r->Forever());
  Frames(1);
  g->SetActive(false);  // deactivating the object ends them
  g->SetActive(true);
  Frames(3);
  EXPECT_EQ(r->ticks, 6);
  EXPECT_EQ(engine().RunningRoutines(), 0u);
  // And a routine can't start on an inactive object.
  g->SetActive(false);
  EXPECT_FALSE(r->StartRoutine(r->Forever()));
}

TEST_F(EngineTest, DestroyingTheOwnerEndsItsRoutinesSafely) {
  GameObject* g = CreateObject("r");
  auto* r = g->AddComponent<Runner>();
  r->StartRoutine(r->Forever());
  r->StartRoutine(r->Parent());
  Destroy(g);
  Frames(3);  // ASan would catch a resumed routine of a freed component
  EXPECT_EQ(engine().RunningRoutines(), 0u);
}

TEST_F(EngineTest, DelayedCallsByNameCancelAndRepeat) {
  GameObject* g = CreateObject("i");
  auto* r = g->AddComponent<Runner>();
  int a = 0, b = 0;
  r->Invoke("A", 0.5f, [&] { ++a; });
  r->Invoke(
      "B", 0.2f, [&] { ++b; }, 0.2f);
  EXPECT_TRUE(r->IsInvoking("A"));
  EXPECT_FALSE(r->IsInvoking("C"));
  r->SetEnabled(false);  // delayed calls outlive a disabled component
  engine().RunFor(0.45);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
  r->CancelInvoke("B");
  engine().RunFor(0.1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(r->IsInvoking());
  r->Invoke("A", 0.1f, [&] { ++a; });
  Destroy(g);
  engine().RunFor(0.5);
  EXPECT_EQ(a, 1);
}

// ------------------------------------------------------------------------------------------
// Time

namespace {
class StepCounter : public Component {
 public:
  int steps = 0;
  float seenDelta = 0;
  void OnFixedStep() override {
    ++steps;
    seenDelta = Time::deltaTime();
  }
};
}  // namespace

TEST_F(EngineTest, FixedStepsFollowGameTime) {
  auto* c = CreateObject("c")->AddComponent<StepCounter>();
  engine().SetFixedDeltaTime(0.02f);
  engine().RunFor(1.0);
  EXPECT_NEAR(c->steps, 50, 1);
  EXPECT_FLOAT_EQ(c->seenDelta, 0.02f);  // deltaTime reads the step inside a step
  engine().SetTimeScale(0.5f);
  int before = c->steps;
  Frames(60);  // one real second = half a game second
  EXPECT_NEAR(c->steps - before, 25, 1);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60, 1e-6);
  EXPECT_NEAR(Time::deltaTime(), 0.5 / 60, 1e-6);
}

TEST_F(EngineTest, SlowFrameDoesNotSpiral) {
  auto* c = CreateObject("c")->AddComponent<StepCounter>();
  engine().StepSeconds(5.0);  // a stall of five seconds
  EXPECT_LE(c->steps, engine().maxFixedStepsPerFrame);
  Frames(1);
  EXPECT_LE(c->steps, engine().maxFixedStepsPerFrame + 2);
}

TEST_F(EngineTest, FrameRateCapSetsTheVirtualFrame) {
  engine().SetTargetFrameRate(30);
  Frames(30);
  EXPECT_NEAR(engine().unscaledTime(), 1.0, 1e-9);
  EXPECT_EQ(Time::frameCount(), 30);
}

TEST_F(EngineTest, BadTimeValuesAreRefused) {
  engine().SetTimeScale(-1);
  engine().SetTimeScale(NAN);
  engine().SetFixedDeltaTime(0);
  EXPECT_FLOAT_EQ(engine().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(engine().fixedDeltaTime(), 0.02f);
}

// ------------------------------------------------------------------------------------------
// Events, randomness, transforms

TEST_F(EngineTest, DestroyedSubscriberIsNeverCalled) {
  Event<int> ev;
  GameObject* g = CreateObject("sub");
  auto* r = g->AddComponent<Runner>();
  int owned = 0, free = 0;
  ev.Add(r, [&](int v) { owned += v; });
  EventToken t = ev.Add([&](int v) { free += v; });
  ev.Invoke(1);
  Destroy(g);
  Frames(1);
  ev.Invoke(2);
  ev.Remove(t);
  ev.Invoke(4);
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(free, 3);
  EXPECT_EQ(ev.Count(), 0u);
}

TEST_F(EngineTest, HandlerRemovedDuringInvokeIsNotCalledLater) {
  Event<> ev;
  int second = 0;
  EventToken t2 = 0;
  ev.Add([&] { ev.Remove(t2); });
  t2 = ev.Add([&] { ++second; });
  ev.Invoke();
  EXPECT_EQ(second, 0);
}

TEST(Randomness, SeededAndInRange) {
  Random::InitState(42);
  std::vector<int> a;
  for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 3));
  Random::InitState(42);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 3), a[static_cast<size_t>(i)]);
  bool sawTwo = false;
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    sawTwo |= v == 2;
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawTwo);
  EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(Randomness, TheSideSequenceLeavesTheGamesOwnWhereItStands) {
  Random::InitState(7);
  std::vector<int> plain;
  for (int i = 0; i < 20; ++i) plain.push_back(Random::Range(0, 1000));
  Random::InitState(7);
  std::vector<int> side, mixed;
  for (int i = 0; i < 20; ++i) {
    side.push_back(Random::SideRange(0, 1000));
    mixed.push_back(Random::Range(0, 1000));
  }
  EXPECT_EQ(mixed, plain);
  // Seeded too: the same seed gives the same side draws, and they are not the game's own.
  Random::InitState(7);
  std::vector<int> again;
  for (int i = 0; i < 20; ++i) again.push_back(Random::SideRange(0, 1000));
  EXPECT_EQ(again, side);
  EXPECT_NE(side, plain);
  EXPECT_EQ(Random::SideRange(3, 3), 3);
}

TEST(Rotations, EulerConvention) {
  // +x pitches forward down, +y turns forward toward +x, z rolls right toward down.
  Vec3 f = Quat::Euler(90, 0, 0) * Vec3::Forward();
  EXPECT_NEAR(f.y, -1, 1e-5);
  f = Quat::Euler(0, 90, 0) * Vec3::Forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  Vec3 r = Quat::Euler(0, 0, 90) * Vec3::Right();
  EXPECT_NEAR(r.y, 1, 1e-5);
  // Applied z, then x, then y.
  Quat q = Quat::Euler(30, 40, 50);
  Quat manual = Quat::AngleAxis(40, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) *
                Quat::AngleAxis(50, Vec3::Forward());
  EXPECT_NEAR(Quat::Angle(q, manual), 0, 1e-3);
  for (Vec3 e : {Vec3{30, 40, 50}, Vec3{350, 10, 200}, Vec3{0, 270, 0}}) {
    Vec3 back = Quat::Euler(e).EulerAngles();
    EXPECT_NEAR(Quat::Angle(Quat::Euler(back), Quat::Euler(e)), 0, 1e-2) << ToString(e);
  }
}

TEST_F(EngineTest, TransformsComposeWithTheirParents) {
  GameObject* p = CreateObject("p");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetRotation(Quat::Euler(0, 90, 0));
  GameObject* c = CreateObject("c", &p->transform());
  c->transform().SetLocalPosition({0, 0, 1});
  Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 11, 1e-5);
  EXPECT_NEAR(w.z, 0, 1e-5);
  // Reparenting keeps the world pose unless asked not to.
  GameObject* other = CreateObject("o");
  other->transform().SetPosition({0, 5, 0});
  c->transform().SetParent(&other->transform());
  EXPECT_NEAR(Vec3::Distance(c->transform().position(), w), 0, 1e-4);
  c->transform().SetParent(&p->transform(), false);
  EXPECT_NEAR(c->transform().localPosition().y, -5, 1e-4);
  EXPECT_EQ(p->transform().Find("c"), &c->transform());
  EXPECT_EQ(c->transform().InverseTransformPoint(c->transform().position()), Vec3{});
}

// The world pose worked out from the local poses up the chain, without the transforms' own
// reading of it.
struct ChainPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
};
ChainPose PoseUpTheChain(const Transform* t) {
  if (!t->parent()) return {t->localPosition(), t->localRotation(), t->localScale()};
  ChainPose p = PoseUpTheChain(t->parent());
  return {p.position + p.rotation * Vec3::Scale(p.scale, t->localPosition()),
          (p.rotation * t->localRotation()).Normalized(), Vec3::Scale(p.scale, t->localScale())};
}

TEST_F(EngineTest, AWorldPoseReadOnceFollowsEveryLaterChangeAboveIt) {
  GameObject* a = CreateObject("a");
  GameObject* b = CreateObject("b", &a->transform());
  GameObject* c = CreateObject("c", &b->transform());
  GameObject* elsewhere = CreateObject("elsewhere");
  elsewhere->transform().SetPosition({0, 0, -30});
  b->transform().SetLocalPosition({0, 2, 0});
  c->transform().SetLocalPosition({1, 0, 3});
  Transform& at = a->transform();
  Transform& bt = b->transform();
  Transform& ct = c->transform();
  // Reads the leaf (so any kept pose is the old one), makes the change, reads again.
  auto after = [&](const char* what, const std::function<void()>& change) {
    (void)ct.position();
    change();
    ChainPose want = PoseUpTheChain(&ct);
    EXPECT_LT(Vec3::Distance(ct.position(), want.position), 1e-4f) << what;
    EXPECT_GT(std::fabs(Quat::Dot(ct.rotation(), want.rotation)), 1 - 1e-5f) << what;
    EXPECT_LT(Vec3::Distance(ct.lossyScale(), want.scale), 1e-5f) << what;
  };
  after("SetLocalPosition on the root", [&] { at.SetLocalPosition({4, 0, 0}); });
  after("SetLocalRotation on the root", [&] { at.SetLocalRotation(Quat::Euler(0, 90, 0)); });
  after("SetLocalScale on the root", [&] { at.SetLocalScale({2, 1, 2}); });
  after("SetLocalEulerAngles in the middle", [&] { bt.SetLocalEulerAngles({10, 20, 30}); });
  after("SetPosition in the middle", [&] { bt.SetPosition({-3, 1, 7}); });
  after("SetRotation on the root", [&] { at.SetRotation(Quat::Euler(0, -45, 5)); });
  after("Rotate in the middle", [&] { bt.Rotate({0, 15, 0}); });
  after("Rotate in world space on the root", [&] { at.Rotate({0, 15, 0}, true); });
  after("Translate the root", [&] { at.Translate({1, 1, 1}); });
  after("LookAt from the middle", [&] { bt.LookAt({50, 0, 50}); });
  after("the middle under a new parent", [&] { bt.SetParent(&elsewhere->transform()); });
  after("the new parent moved", [&] { elsewhere->transform().SetLocalPosition({9, 9, 9}); });
  after("the middle back, local pose kept", [&] { bt.SetParent(&at, false); });
  after("the leaf itself", [&] { ct.SetLocalPosition({0, -1, 0}); });
}

// Bit for bit what a transform's own sums give when every part is worked out from the root
// down, with nothing kept.
ChainPose ExactPoseUpTheChain(const Transform* t) {
  if (!t->parent()) return {t->localPosition(), t->localRotation(), t->localScale()};
  ChainPose p = ExactPoseUpTheChain(t->parent());
  return {p.position + (p.rotation * Vec3::Scale(p.scale, t->localPosition()) + Vec3{}),
          (p.rotation * t->localRotation()).Normalized(), Vec3::Scale(p.scale, t->localScale())};
}
template <class T>
bool Bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Poses kept part by part (a turn keeps the transform's own position, a move keeps the turns
// below) always read as if worked out afresh, whatever was read in between, in any order of
// changes on any level, rewrites of the same value included.
TEST_F(EngineTest, KeptWorldPosesReadBitForBitAsWorkedOutAfresh) {
  GameObject* root = CreateObject("root");
  GameObject* body = CreateObject("body", &root->transform());
  GameObject* arm = CreateObject("arm", &body->transform());
  GameObject* hand = CreateObject("hand", &arm->transform());
  GameObject* side = CreateObject("side", &body->transform());
  GameObject* other = CreateObject("other");
  std::vector<Transform*> all;
  for (GameObject* g : {root, body, arm, hand, side, other}) all.push_back(&g->transform());
  std::mt19937 rng(7);
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto num = [&](float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(rng() % 10001u) / 10000.0f;
  };
  auto pick = [&] { return all[static_cast<size_t>(below(static_cast<int>(all.size())))]; };
  auto vec = [&] { return Vec3{num(-5, 5), num(-5, 5), num(-5, 5)}; };
  auto turn = [&] { return Quat::Euler(num(0, 360), num(0, 360), num(0, 360)); };
  const std::vector<std::pair<const char*, std::function<void(Transform&)>>> changes = {
      {"SetLocalPosition", [&](Transform& t) { t.SetLocalPosition(vec()); }},
      {"SetLocalRotation", [&](Transform& t) { t.SetLocalRotation(turn()); }},
      {"SetLocalScale", [&](Transform& t) { t.SetLocalScale({num(0.5f, 2), 1, num(0.5f, 2)}); }},
      {"SetLocalEulerAngles", [&](Transform& t) { t.SetLocalEulerAngles(vec() * 30); }},
      {"SetPosition", [&](Transform& t) { t.SetPosition(vec()); }},
      {"SetRotation", [&](Transform& t) { t.SetRotation(turn()); }},
      {"SetPositionAndRotation", [&](Transform& t) { t.SetPositionAndRotation(vec(), turn()); }},
      {"the same local pose again",
       [&](Transform& t) {
         t.SetLocalPosition(t.localPosition());
         t.SetLocalRotation(t.localRotation());
         t.SetLocalScale(t.localScale());
       }},
      {"the same world pose again",
       [&](Transform& t) { t.SetPositionAndRotation(t.position(), t.rotation()); }},
      {"Rotate", [&](Transform& t) { t.Rotate(vec() * 10, below(2) == 1); }},
      {"SetParent",
       [&](Transform& t) {
         Transform* p = pick();
         t.SetParent(p == &t ? nullptr : p, below(2) == 1);
       }},
  };
  for (int step = 0; step < 400; ++step) {
    // Some parts of some transforms are read, so what is kept differs from part to part.
    for (int r = below(4); r > 0; --r) {
      const Transform& t = *pick();
      switch (below(3)) {
        case 0: (void)t.position(); break;
        case 1: (void)t.rotation(); break;
        default: (void)t.lossyScale(); break;
      }
    }
    const auto& [what, change] = changes[static_cast<size_t>(below(static_cast<int>(changes.size())))];
    Transform& t = *pick();
    change(t);
    for (const Transform* u : all) {
      const ChainPose want = ExactPoseUpTheChain(u);
      const std::string where = std::string(what) + " on " + t.gameObject()->name + ", then " +
                                u->gameObject()->name + " at step " + std::to_string(step);
      ASSERT_TRUE(Bits(u->rotation(), want.rotation)) << where;
      ASSERT_TRUE(Bits(u->lossyScale(), want.scale)) << where;
      ASSERT_TRUE(Bits(u->position(), want.position)) << where;
    }
  }
}

// A write is skipped only when it is the very same value: -0 is not +0.
TEST_F(EngineTest, ANegativeZeroIsAChangeOfPose) {
  Transform& t = CreateObject("t")->transform();
  t.SetLocalPosition({0, 1, 0});
  ASSERT_FALSE(std::signbit(t.position().x));
  t.SetLocalPosition({-0.0f, 1, 0});
  EXPECT_TRUE(std::signbit(t.position().x));
  t.SetLocalRotation(Quat{1, 0, 0, 0});
  ASSERT_FALSE(std::signbit(t.rotation().y));
  t.SetLocalRotation(Quat{1, 0, -0.0f, 0});
  EXPECT_TRUE(std::signbit(t.rotation().y));
}

namespace {
class KindA final : public Component {};
class KindB final : public Component {};
class KindBase : public Component {};
class KindDerived final : public KindBase {};
}  // namespace

// Looking components up by type finds exactly those of that type or derived from it, final
// types included, and passes over the ones being destroyed.
TEST_F(EngineTest, ComponentLookupsByTypeFindTheirOwnKindOnly) {
  GameObject* g = CreateObject("g");
  auto* derived = g->AddComponent<KindDerived>();
  auto* b = g->AddComponent<KindB>();
  auto* a = g->AddComponent<KindA>();
  auto* a2 = g->AddComponent<KindA>();
  GameObject* child = CreateObject("child", &g->transform());
  auto* childB = child->AddComponent<KindB>();
  EXPECT_EQ(g->GetComponent<KindA>(), a);
  EXPECT_EQ(g->GetComponent<KindB>(), b);
  EXPECT_EQ(g->GetComponent<KindBase>(), derived);
  EXPECT_EQ(g->GetComponent<KindDerived>(), derived);
  EXPECT_EQ(g->GetComponents<KindA>(), (std::vector<KindA*>{a, a2}));
  EXPECT_EQ(child->GetComponent<KindA>(), nullptr);
  EXPECT_EQ(child->GetComponentInParent<KindA>(), a);
  EXPECT_EQ(child->GetComponentInParent<KindB>(), childB);
  EXPECT_EQ(g->GetComponentsInChildren<KindB>(), (std::vector<KindB*>{b, childB}));
  EXPECT_EQ(engine().FindObjectsOfType<KindB>(), (std::vector<KindB*>{b, childB}));
  Destroy(a);
  EXPECT_EQ(g->GetComponent<KindA>(), a2);
  EXPECT_EQ(engine().FindObjectOfType<KindA>(), a2);
}

TEST_F(EngineTest, FindByNameTagAndType) {
  GameObject* a = CreateObject("Car");
  a->tag = "Player";
  a->AddComponent<Runner>();
  GameObject* b = CreateObject("Car");
  b->SetActive(false);
  b->AddComponent<Runner>();
  EXPECT_EQ(GameObject::Find("Car"), a);
  EXPECT_EQ(GameObject::FindWithTag("Player"), a);
  EXPECT_EQ(engine().FindObjectsOfType<Runner>().size(), 1u);
  EXPECT_EQ(engine().FindObjectsOfType<Runner>(true).size(), 2u);
}

namespace {
int g_resetRuns = 0;
void CountReset() {
  ++g_resetRuns;
}
}  // namespace

TEST(EngineReset, EveryNewEngineRunsEachRegisteredResetOnce) {
  g_resetRuns = 0;
  RegisterEngineReset(&CountReset);
  RegisterEngineReset(&CountReset);  // a second registration keeps one
  { Engine first; }
  EXPECT_EQ(g_resetRuns, 1);
  { Engine second; }
  EXPECT_EQ(g_resetRuns, 2);
}

// ------------------------------------------------------------------------------------------
// Callbacks that start more work from inside themselves, and routine frames of what goes

namespace {

std::vector<std::string> g_calls;

// A car body whose OnCreate builds its wheels from another template, then finishes setting
// itself up; its OnEnable relies on that set-up.
class Body : public Component {
 public:
  bool ready = false;
  void OnCreate() override {
    g_calls.push_back("body create begins");
    Instantiate(*Engine::Get().LoadTemplate("Parts/Wheel"),
                &transform()->gameObject()->transform());
    ready = true;
    g_calls.push_back("body create ends");
  }
  void OnEnable() override {
    g_calls.push_back(ready ? "body enable, ready" : "body enable, not ready");
  }
};

class Part : public Component {
 public:
  std::string name;
  explicit Part(std::string n) : name(std::move(n)) {}
  void OnCreate() override { g_calls.push_back(name + " create"); }
  void OnEnable() override { g_calls.push_back(name + " enable"); }
};

class NestedBuilds : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_calls.clear();
    engine().RegisterTemplate("Parts/Wheel", [] {
      GameObject* w = CreateObject("Wheel");
      w->AddComponent<Part>("wheel");
      return w;
    });
    engine().RegisterTemplate("Cars/Test", [] {
      GameObject* car = CreateObject("Car");
      car->AddComponent<Body>();
      GameObject* seat = CreateObject("Seat", &car->transform());
      seat->AddComponent<Part>("seat");
      return car;
    });
  }
};

// Inside a template's build, a component's OnEnable comes after its whole OnCreate, even when
// that OnCreate instantiates another template; the rest of the build keeps its order.
TEST_F(NestedBuilds, OnCreateThatInstantiatesFinishesBeforeItsOwnOnEnable) {
  GameObject* car = Instantiate(*engine().LoadTemplate("Cars/Test"));
  ASSERT_NE(car, nullptr);
  const std::vector<std::string> want = {
      "body create begins", "wheel create", "wheel enable", "body create ends",
      "body enable, ready", "seat create",  "seat enable",
  };
  EXPECT_EQ(g_calls, want);
}

int g_framesEnded = 0;

struct Arm;

// A routine-local guard of the kind gameplay code keeps ("moving until this scope ends").
// It looks at its component through a Ref, so this test itself touches no freed memory.
struct MovingGuard {
  Ref<Arm> arm;
  ~MovingGuard();
};

struct Arm : Component {
  bool moving = false;
  Routine Lower() {
    MovingGuard guard{this};
    moving = true;
    co_await WaitForSeconds(100);
  }
};

MovingGuard::~MovingGuard() {
  ++g_framesEnded;
  if (Arm* a = arm.get()) a->moving = false;
}

// Destroys another component when it goes, as a holder that takes its parts with it.
struct Holder : Component {
  Component* part = nullptr;
  void OnDestroy() override { Destroy(part); }
};

class RoutineFrames : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_framesEnded = 0;
  }
};

// Destroying a whole object ends its routines' frames while the components still exist
// (the frame's locals may point into them). Destroying one component must do the same: its
// routine frames must be gone by the end of that frame, before the component is freed, or a
// guard holding a plain pointer to the component writes into freed memory later.
TEST_F(RoutineFrames, DestroyingAComponentEndsItsRoutineFramesBeforeItIsFreed) {
  // The object path, for reference.
  auto* a = engine().CreateObject("Excavator")->AddComponent<Arm>();
  a->StartRoutine(a->Lower());
  engine().Step();
  engine().Destroy(a->gameObject());
  engine().Step();
  EXPECT_EQ(g_framesEnded, 1);

  // The component path.
  g_framesEnded = 0;
  auto* b = engine().CreateObject("Crane")->AddComponent<Arm>();
  b->StartRoutine(b->Lower());
  engine().Step();
  engine().Destroy(b);
  engine().Step();
  EXPECT_EQ(g_framesEnded, 1) << "the routine frame outlived its destroyed component";

  // A component destroyed late in the frame (here from another one's OnDestroy, during the
  // destruction phase; a routine resumed at the end of the frame does the same).
  g_framesEnded = 0;
  auto* c = engine().CreateObject("Basin")->AddComponent<Arm>();
  c->StartRoutine(c->Lower());
  auto* holder = engine().CreateObject("Holder")->AddComponent<Holder>();
  holder->part = c;
  engine().Step();
  engine().Destroy(holder->gameObject());
  engine().Step();
  EXPECT_EQ(g_framesEnded, 1) << "the routine frame outlived its destroyed component";
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Timing to the frame

namespace {
// Notes the frame in which each of its timers ends.
class Timers : public Component {
 public:
  int64_t gameWait = -1, realWait = -1;
  std::vector<int64_t> calls;
  Routine WaitGame(double s) {
    co_await WaitForSeconds(s);
    gameWait = Time::frameCount();
  }
  Routine WaitReal(double s) {
    co_await WaitForRealSeconds(s);
    realWait = Time::frameCount();
  }
};

struct SpanCase {
  double seconds;
  int fps;
  int frames;       // the frame in which a span of `seconds` ends
  int thirdFrames;  // the frame of a repeating call's third turn
};
// Whole numbers of frames, spans whose float is a hair above their decimal (0.15f, 0.3f) or
// below it (0.1f, 0.7f), spans between frames (a call repeating faster than the frames takes one
// turn a frame), and long ones.
const SpanCase kSpanCases[] = {
    {0.15, 60, 9, 27}, {0.1, 50, 5, 15},        {0.3, 60, 18, 54},      {1.0, 30, 30, 90},
    {0.7, 10, 7, 21},  {2.5, 144, 360, 1080},   {0.02, 60, 2, 4},       {0.01, 60, 1, 3},
    {0.05, 20, 1, 3},  {1.0 / 3.0, 30, 10, 30}, {12.34, 50, 617, 1851}, {100, 60, 6000, 18000},
};
}  // namespace

// Waits, delayed calls, delayed destruction and RunFor end in the first frame whose clock covers
// their span: never a frame late through rounding, whether the span came as a float or a double.
TEST_F(EngineTest, TimedThingsEndInTheFrameThatCoversTheirSpan) {
  for (const SpanCase& c : kSpanCases) {
    for (bool asFloat : {false, true}) {
      SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(c.fps) + " fps" +
                   (asFloat ? " (float)" : ""));
      engine_.reset();
      engine_ = std::make_unique<Engine>(MakeVirtualClock());
      engine().SetTargetFrameRate(c.fps);
      const double s = asFloat ? static_cast<double>(static_cast<float>(c.seconds)) : c.seconds;
      auto* t = CreateObject("timers")->AddComponent<Timers>();
      t->StartRoutine(t->WaitGame(s));
      t->StartRoutine(t->WaitReal(s));
      t->Invoke("once", static_cast<float>(s), [t] { t->calls.push_back(-Time::frameCount()); });
      t->Invoke(
          "again", static_cast<float>(s), [t] { t->calls.push_back(Time::frameCount()); },
          static_cast<float>(s));
      Ref<GameObject> doomed(CreateObject("doomed"));
      Destroy(doomed.get(), static_cast<float>(s));
      int64_t gone = -1;
      while (Time::frameCount() < c.thirdFrames) {
        engine().Step();
        if (!doomed && gone < 0) gone = Time::frameCount();
      }
      EXPECT_EQ(t->gameWait, c.frames);
      EXPECT_EQ(t->realWait, c.frames);
      EXPECT_EQ(gone, c.frames);
      std::vector<int64_t> once, again;
      for (int64_t f : t->calls) (f < 0 ? once : again).push_back(f < 0 ? -f : f);
      EXPECT_EQ(once, std::vector<int64_t>{c.frames});
      again.resize(3, -1);
      EXPECT_EQ(again[0], c.frames);
      EXPECT_EQ(again[2], c.thirdFrames) << "a repeating call does not drift";

      int64_t before = Time::frameCount();
      engine().RunFor(s);
      EXPECT_EQ(Time::frameCount() - before, c.frames);
    }
  }
}

// Game-time spans stretch with the time scale by the same rule.
TEST_F(EngineTest, GameTimeSpansFollowTheTimeScaleToTheFrame) {
  auto* t = CreateObject("timers")->AddComponent<Timers>();
  engine().SetTimeScale(0.5f);
  t->StartRoutine(t->WaitGame(0.15));
  t->StartRoutine(t->WaitReal(0.15));
  Frames(20);
  EXPECT_EQ(t->gameWait, 18);
  EXPECT_EQ(t->realWait, 9);
}

// ------------------------------------------------------------------------------------------
// Refs

TEST_F(EngineTest, ARefToAGoneObjectReadsEmptyAndStopsTheProgramWhenDereferenced) {
  GameObject* g = CreateObject("car");
  Ref<GameObject> car(g);
  Ref<Runner> part(g->AddComponent<Runner>());
  EXPECT_EQ(car->name, "car");
  EXPECT_EQ((*part).log.size(), 0u);
  Destroy(g);
  Frames(1);
  EXPECT_FALSE(car);
  EXPECT_EQ(car.get(), nullptr);
  EXPECT_FALSE(part);
  if (!kCheckRefs) GTEST_SKIP() << "dereferences are checked in debug and sanitizer builds";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH((void)car->name, "dereferenced after its object was gone");
  EXPECT_DEATH((void)(*part).log, "dereferenced after its object was gone");
  Ref<GameObject> never;
  EXPECT_DEATH((void)never->name, "dereferenced without an object");
}
