// The session object: the play-time counter and the chosen map's catalogue entry.
#include "state/SessionData.h"
#include "tests/state/startup_fixture.h"

namespace dmtest {
namespace {

// Checks what SessionData works out for itself: play seconds, counted in real time and reported
// one event each, and the catalogue entry it caches on first use.
TEST_F(SceneLoadTest, PlayTimeCountsRealSecondsEvenWhilePaused) {
  SessionData* s = SessionData::Instance();
  Frames(1);
  dm::Time::SetTimeScale(0);
  // The extra hundredth leaves room for the third tick.
  engine().RunFor(3.01);
  EXPECT_EQ(s->playTimeSeconds, 3);
  EXPECT_EQ(Events("PlaySeconds"),
            (std::vector<std::string>{R"({"1":""})", R"({"2":""})", R"({"3":""})"}));
}

TEST_F(SceneLoadTest, CurrentModeDataIsLookedUpOnceAndKept) {
  SessionData* s = SessionData::Instance();
  s->singleMode = SessionData::SingleMode::Race;
  s->currentStage = 0;
  s->currentRace = 0;
  ModeData* first = s->CurrentModeData();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, &GameData::ModesData().modes[0].stages[0].modesDatas[0]);
  // A new race index alone does not refresh the cached entry.
  s->currentRace = 1;
  EXPECT_EQ(s->CurrentModeData(), first);
  // Clearing the cache forces a new lookup, which finds no race 99.
  s->currentModeData = nullptr;
  s->currentRace = 99;
  dmtest::LogCapture log;
  EXPECT_EQ(s->CurrentModeData(), nullptr);
}

}  // namespace
}  // namespace dmtest
