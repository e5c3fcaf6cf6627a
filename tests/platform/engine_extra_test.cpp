// Engine cases found while building on the engine; each names what the game relies on.
#include "tests/support/engine_fixture.h"

namespace {

int g_framesEnded = 0;

struct Arm;

// A routine-local guard of the kind gameplay code keeps ("moving until this scope ends").
// It looks at its component through a Ref, so this test itself touches no freed memory.
struct MovingGuard {
  dm::Ref<Arm> arm;
  ~MovingGuard();
};

struct Arm : dm::Component {
  bool moving = false;
  dm::Routine Lower() {
    MovingGuard guard{this};
    moving = true;
    co_await dm::WaitForSeconds(100);
  }
};

MovingGuard::~MovingGuard() {
  ++g_framesEnded;
  if (Arm* a = arm.get()) a->moving = false;
}

// Destroys another component when it goes, as a holder that takes its parts with it.
struct Holder : dm::Component {
  dm::Component* part = nullptr;
  void OnDestroy() override { dm::Destroy(part); }
};

class EngineExtraTest : public dmtest::EngineTest {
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
TEST_F(EngineExtraTest, DestroyingAComponentEndsItsRoutineFramesBeforeItIsFreed) {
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
