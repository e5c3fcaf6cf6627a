// The music player: one across scenes, the menu loop and the match tracks one after another.
#include "platform/sound.h"
#include "state/MusicManager.h"
#include "tests/state/state_fixture.h"

namespace {

struct MusicManagerTest : dmtest::StateTest {
  MusicManager* Make(std::vector<std::string> game) {
    dm::GameObject* go = dm::CreateObject("MusicManager");
    auto* m = go->AddComponent<MusicManager>();
    m->menuTracks = {"menu_theme_1", "menu_theme_2"};
    m->gameTracks = std::move(game);
    return m;
  }
  std::vector<std::string> Music() {
    std::vector<std::string> out;
    for (auto& p : dm::Sound::History())
      if (p.kind == dm::Sound::Played::Kind::Music) out.push_back(p.name + (p.loop ? "+loop" : ""));
    return out;
  }
};

TEST_F(MusicManagerTest, OnePlayerSurvivesScenesAndLaterCopiesGo) {
  engine().RegisterScene({"Other", [] {}});
  MusicManager* first = Make({"game_track_1"});
  Frames(1);
  EXPECT_FLOAT_EQ(dm::Sound::FxVolume(), 0.05f);
  EXPECT_EQ(MusicManager::Instance(), first);
  engine().LoadScene("Other");
  Frames(1);
  EXPECT_EQ(MusicManager::Instance(), first);
  Make({"x"});
  Frames(1);
  EXPECT_EQ(MusicManager::Instance(), first);
  EXPECT_EQ(engine().FindObjectsOfType<MusicManager>().size(), 1u);
}

TEST_F(MusicManagerTest, MenuLoopsAndMatchTracksFollowEachOther) {
  MusicManager* m = Make({"game_track_1", "game_track_2", "game_track_3"});
  m->PlayMenuMusic();
  ASSERT_EQ(Music().size(), 1u);
  EXPECT_TRUE(Music()[0].ends_with("+loop"));
  EXPECT_EQ(m->oldTrack, -1);
  m->PlayGameMusic();
  int first = m->currTrack;
  EXPECT_EQ(dm::Sound::CurrentMusic(), m->gameTracks[first]);
  EXPECT_FALSE(dm::Sound::MusicLooping());
  // Replayed from the start when the match starts again without the menu.
  m->PlayGameMusic();
  EXPECT_EQ(m->currTrack, first);
  // One second before a track ends the next one starts, paused or not.
  dm::Time::SetTimeScale(0);
  float len = dm::Sound::ClipLength(m->gameTracks[first]);
  engine().RunFor(len - 1.5);
  EXPECT_EQ(m->currTrack, first);
  engine().RunFor(1);
  EXPECT_EQ(m->currTrack, (first + 1) % 3);
  EXPECT_EQ(dm::Sound::CurrentMusic(), m->gameTracks[(first + 1) % 3]);
  m->StopMusic();
  EXPECT_FALSE(dm::Sound::MusicPlaying());
  engine().RunFor(400);
  EXPECT_EQ(m->currTrack, (first + 1) % 3) << "stopped music stays stopped";
}

TEST_F(MusicManagerTest, ASingleGameTrackReplaysItself) {
  MusicManager* m = Make({"game_track_2"});
  m->PlayGameMusic();
  engine().RunFor(dm::Sound::ClipLength("game_track_2") - 0.9);
  EXPECT_EQ(Music(), (std::vector<std::string>{"game_track_2", "game_track_2"}));
  // Empty lists are a content fault, not a crash.
  dmtest::LogCapture log;
  MusicManager* empty = Make({});
  empty->menuTracks.clear();
  empty->PlayMenuMusic();
  empty->PlayGameMusic();
}

}  // namespace
