// Sound playback: music by clip name (one music channel), UI sounds by name, 3D sound sources
// on objects with their one-shots, the two volumes and the effects mixer with its exposed
// floats. The back end is null for now: it plays nothing and records what it was asked, so
// tests and headless runs can read it.
//
// 3D sources: an AudioSource on an object plays its clip from there. A source that is not
// looping plays for the clip's length (ClipLength) in game time, so the pause holds it; muted it
// goes on playing unheard. A one-shot is a new object under a parent with a source that plays
// once and is destroyed when it ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace dm {

// The mixer a source plays through: the effects mixer or the vehicle kit's car mixer.
enum class AudioGroup { Effects, Vehicle };
// How a 3D source falls off between its minimum and maximum distance.
enum class AudioRolloff { Logarithmic, Linear };

class AudioSource : public Component {
 public:
  std::string clip;
  bool loop = false;
  bool mute = false;
  float volume = 1;
  bool spatial = true;  // false: heard the same anywhere
  float minDistance = 1, maxDistance = 500;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  AudioGroup group = AudioGroup::Effects;
  // The source's object goes when the clip has played (one-shots).
  bool destroyWhenDone = false;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // How loud a listener this far away hears it, before the mixer: 0 when muted.
  float GainAt(float distance) const;

  void OnUpdate() override;
  void OnDisable() override;

 private:
  bool playing_ = false;
  double played_ = 0;
};

namespace Sound {
// One request the back end received.
struct Played {
  enum class Kind { Music, UI, StopMusic, Source };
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

// A one-shot where something happens: a new object `name` at the parent's origin (in the world
// when parent is null) with a source set up as `settings` (its clip replaced by `clip`), playing
// at once and destroyed when it ends. The source, or null without a running engine.
AudioSource* PlayOneShot(Transform* parent, const std::string& name, const std::string& clip,
                         const AudioSource& settings);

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
