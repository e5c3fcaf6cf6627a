// Sound playback: music by clip name (one music channel), UI sounds by name, the two volumes
// and the effects mixer with its exposed floats. Every request is recorded, so tests and
// headless runs can read it; a back end (the OpenAL device of platform/audio.h) also plays it.
// Without one (headless, tests) nothing is heard.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dm {

namespace Sound {
// One request the back end received.
struct Played {
  enum class Kind { Music, UI, StopMusic };
  Kind kind;
  std::string name;
  float volume = 1;
  bool loop = false;
};

void PlayMusic(const std::string& clip, bool loop);
void StopMusic();
bool MusicPlaying();
const std::string& CurrentMusic();
bool MusicLooping();
void SetMusicVolume(float v);
float MusicVolume();
void SetFxVolume(float v);
float FxVolume();
// A short interface sound ("UI_complete_notif"), scaled by the effects volume.
void PlayUISound(const std::string& name, float volume = 1);
// Length of a clip in seconds, from the content file "Sounds/Clips" ({"clips": {name: seconds}});
// an unknown clip counts as "sound.default_clip_seconds" (default 120).
float ClipLength(const std::string& clip);

// Where requests are played besides being recorded; not owned. Null: silent.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void PlayMusic(const std::string& clip, bool loop) = 0;
  virtual void StopMusic() = 0;
  // volume: already scaled by the effects volume.
  virtual void PlayUI(const std::string& clip, float volume) = 0;
};
void SetBackend(Backend* b);
Backend* CurrentBackend();

const std::vector<Played>& History();
void ClearHistory();
// Back to the start state: nothing playing, volumes 1, history empty, mixer values cleared.
void Reset();
}  // namespace Sound

// The effects mixer: named exposed floats in decibels ("volume").
namespace AudioMixer {
void SetFloat(const std::string& name, float value);
// False (and value untouched) when the float was never set.
bool GetFloat(const std::string& name, float& value);
// Moves the float to `target` over `seconds`, in real time when ignoreTimeScale (so it runs
// while a match is paused), else in game time. A later fade of the same float replaces it.
// Needs a running engine; without one the value is set at once. `follow`, when given, hears
// every value on the way (another mixer that mirrors this float).
void FadeFloat(const std::string& name, float target, float seconds, bool ignoreTimeScale,
               std::function<void(float)> follow = nullptr);
}  // namespace AudioMixer

}  // namespace dm
