// The loading screen's gate: the next scene activates once the session is initialised and the
// load has passed 0.8, and the bar's fake progress.
#include "state/SceneLoader.h"
#include "state/SessionData.h"
#include "tests/state/startup_fixture.h"

namespace dmtest {
namespace {

TEST_F(SceneLoadTest, WaitsForTheSessionAndForProgress) {
  SessionData* s = SessionData::Instance();
  ASSERT_FALSE(s->init);
  ASSERT_TRUE(SceneLoader::LoadLevelByName("B"));
  LoadingScreen* screen = LoadingScreen::Instance();
  EXPECT_TRUE(screen->Busy);
  EXPECT_TRUE(screen->OverlayShown());
  engine().RunFor(5);
  EXPECT_EQ(engine().ActiveScene(), "A") << "no activation before the session is initialised";
  EXPECT_GT(screen->fill, 0);
  EXPECT_LE(screen->fill, 0.76f);
  s->init = true;
  int frames = 0;
  while (engine().ActiveScene() == "A" && frames < 10) {
    engine().Step();
    ++frames;
  }
  EXPECT_EQ(engine().ActiveScene(), "B");
  EXPECT_EQ(frames, 1) << "the load had long passed 0.8";

  // With the session ready from the start, activation still waits for progress above 0.8.
  SceneLoader::LoadLevelByName("C");
  for (int i = 0; i < 3; ++i) {
    engine().Step();
    EXPECT_EQ(engine().ActiveScene(), "B") << "frame " << i;
  }
  Frames(2);
  EXPECT_EQ(engine().ActiveScene(), "C");
  EXPECT_FLOAT_EQ(dm::Time::fixedDeltaTime(), 0.02f);
}

TEST_F(SceneLoadTest, FakeProgressCreepsToJustAboveThreeQuarters) {
  LoadingScreen* screen = LoadingScreen::Instance();
  screen->StartFakeProgress();
  dm::Time::SetTimeScale(0);  // it counts real time
  engine().RunFor(40);
  EXPECT_GT(screen->fill, 0.75f);
  EXPECT_LT(screen->fill, 0.76f);
  EXPECT_FALSE(screen->fakeProgressCoroutine) << "the routine ended";
}

}  // namespace
}  // namespace dmtest
