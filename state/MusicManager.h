// The music player: a random looping menu track in the menu, and in matches game tracks one
// after another. Persistent; a later copy destroys itself.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

class MusicManager : public dm::Component {
 public:
  static MusicManager* Instance();

  bool dntDestroyOnLoad = true;
  std::vector<std::string> menuTracks;  // clip names
  std::vector<std::string> gameTracks;
  int currTrack = 0;
  int oldTrack = -1;

  void PlayMenuMusic();
  void PlayGameMusic();
  void ChangeTrack();
  void StopMusic();
  void SetVolume(float volume);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  dm::Routine TrackChange(float length);
  void StopTrackRoutine();
  dm::RoutineHandle trackRoutine_;
  static dm::Ref<MusicManager> instance_;
  // A new engine starts without the last run's music player.
  static const bool engineResetRegistered_;
};
