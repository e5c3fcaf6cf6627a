/*
 * Plays one looping menu track, or game tracks in a chain: PlayGameMusic starts a track and a
 * timer routine, and when the timer runs out ChangeTrack plays the next and sets a new timer.
 * oldTrack carries the state between the two modes and is -1 after menu music.
 */
#include "state/MusicManager.h"

#include "platform/sound.h"

dm::Ref<MusicManager> MusicManager::instance_;
const bool MusicManager::engineResetRegistered_ =
    (dm::RegisterEngineReset([] { instance_.reset(); }), true);

MusicManager* MusicManager::Instance() {
  return instance_.get();
}

void MusicManager::OnCreate() {
  if (!dntDestroyOnLoad) {
    instance_ = this;
    return;
  }
  transform()->SetParent(nullptr);
  // The first player stays; a later copy leaves before touching instance_, and its OnDestroy then
  // leaves the slot alone.
  if (instance_ && instance_.get() != this) {
    dm::Destroy(gameObject());
    return;
  }
  dm::MakePersistent(gameObject());
  instance_ = this;
}

void MusicManager::OnDestroy() {
  if (instance_.get() == this) instance_.reset();
}

void MusicManager::OnStart() {
  // The menu start sets the stored effects volume after this.
  dm::Sound::SetFxVolume(0.05f);
}

void MusicManager::StopTrackRoutine() {
  StopAllRoutines();
  trackRoutine_ = {};
}

void MusicManager::PlayMenuMusic() {
  // Ends the pending timer, which would otherwise cut into the menu music with a game track.
  StopTrackRoutine();
  if (menuTracks.empty()) {
    dm::Log::Error("no menu tracks");
    return;
  }
  // Which menu track plays changes nothing in play, so it leaves the game's sequence alone.
  currTrack = dm::Random::SideRange(0, static_cast<int>(menuTracks.size()));
  dm::Sound::PlayMusic(menuTracks[currTrack], true);
  oldTrack = -1;
}

void MusicManager::PlayGameMusic() {
  if (gameTracks.empty()) {
    dm::Log::Error("no game tracks");
    return;
  }
  int count = static_cast<int>(gameTracks.size());
  // A random track is drawn only while oldTrack is -1; otherwise the current one starts again.
  if (oldTrack == -1) {
    do {
      currTrack = dm::Random::Range(0, count);
    } while (currTrack == oldTrack && count > 1);
  }
  if (currTrack < 0 || currTrack >= count) currTrack = 0;
  oldTrack = currTrack;
  dm::Sound::PlayMusic(gameTracks[currTrack], false);
  StopTrackRoutine();
  trackRoutine_ = StartRoutine(TrackChange(dm::Sound::ClipLength(gameTracks[currTrack])));
}

void MusicManager::ChangeTrack() {
  if (gameTracks.empty()) return;
  // Wraps to the start: with three tracks, 2 is followed by 0.
  currTrack = (currTrack + 1) % static_cast<int>(gameTracks.size());
  oldTrack = currTrack;
  dm::Sound::PlayMusic(gameTracks[currTrack], false);
  StopTrackRoutine();
  trackRoutine_ = StartRoutine(TrackChange(dm::Sound::ClipLength(gameTracks[currTrack])));
}

// A 180 s clip changes after 179 s, one of 0.5 s after 0.5 s, and a length of 0 waits 1 s.
dm::Routine MusicManager::TrackChange(float length) {
  // A clip shorter than a second changes at its end instead of every frame.
  float wait = length > 1 ? length - 1 : length;
  if (wait <= 0) wait = 1;
  co_await dm::WaitForRealSeconds(wait);
  ChangeTrack();
}

void MusicManager::StopMusic() {
  StopTrackRoutine();
  dm::Sound::StopMusic();
}

void MusicManager::SetVolume(float volume) {
  dm::Sound::SetMusicVolume(volume);
}
