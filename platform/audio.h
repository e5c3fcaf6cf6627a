// 3D sound on OpenAL Soft behind the sound kit (platform/sound.h): clips from content files,
// sources placed on the objects that play them, the mixers' volumes, the car engines' sound.
//
// What the game may rely on (tests/platform/audio_test.cpp proves each point):
// - Clips are WAV files in content, "Sounds/<name>.wav" (16-bit PCM, mono or stereo). A clip
//   that is missing or unreadable plays nothing, with one warning per name: the game never
//   fails for a sound.
// - Without an AudioDevice (headless runs, tests) nothing is heard, and AudioSource keeps its
//   state (playing or not) all the same. The device is the sound kit's back end while it is
//   open: music (one channel, its volume), UI sounds (scaled by the effects volume).
// - Gains: sources in the Effects group follow the effects mixer's "volume" (dB), those in the
//   Vehicle group the kit's car mixer (VehicleSettings::audioMixer "volume", dB); -80 dB is
//   silence. 3D sources fall off with distance from minDistance to maxDistance, inverse
//   (clamped) or, with AudioRolloff::Linear, in a straight line to nothing at maxDistance
//   (GainAt says how much); a muted source plays on unheard. The listener is the main camera.
//   While the game's time stands still (time scale 0: the pause) every 3D source is paused;
//   music and UI sounds go on.
// - A source that does not loop plays its clip once: without a device for the clip's length in
//   game time (the file's, else Sound::ClipLength; the pause holds it). One that is to be destroyed
//   when done goes with its object then; PlayOneShot makes such a source on a new object where
//   something happens to a car (the explosion of a wreck).
// - Each frame (a frame hook) the device moves the listener and the sources to where their
//   objects are and applies the gains and pitches.
// - The loopback device renders what would be heard into a buffer instead of a sound card:
//   tests and headless checks listen with it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/sound.h"

namespace dm {

class VehicleController;

// ---------------------------------------------------------------------------------------------
// Clips

struct AudioClip {
  int sampleRate = 22050;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved
  float length() const {
    return sampleRate > 0 && channels > 0
               ? static_cast<float>(samples.size()) / (sampleRate * channels)
               : 0;
  }
};

namespace Wav {
std::string Encode(const AudioClip& clip);
std::optional<AudioClip> Decode(std::string_view bytes, std::string* error = nullptr);
}  // namespace Wav

namespace AudioClips {
// The clip "Sounds/<name>.wav" of the content, read once; null when it is missing or broken
// (one warning naming the file).
std::shared_ptr<const AudioClip> Load(const std::string& name);
void Clear();
}  // namespace AudioClips

// ---------------------------------------------------------------------------------------------
// Sources

enum class AudioGroup { Effects, Vehicle };
enum class AudioRolloff { Logarithmic, Linear };

class AudioSource final : public Component {
 public:
  std::string clip;
  bool loop = false;
  bool mute = false;
  float volume = 1;
  float pitch = 1;
  bool spatial = true;  // false: heard the same anywhere
  float minDistance = 5, maxDistance = 400;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  AudioGroup group = AudioGroup::Effects;
  bool playOnEnable = false;
  bool destroyWhenDone = false;  // the object goes when the clip has played

  void Play();
  void Stop();
  bool isPlaying() const;
  // How loud a listener this far away hears it, before the mixer: 0 when muted.
  float GainAt(float distance) const;

  // A one-shot where something happened (a crash across the arena): not tied to an object.
  static void PlayClipAtPoint(const std::string& clip, Vec3 position, float volume = 1,
                              AudioGroup group = AudioGroup::Effects);
  // A one-shot on an object: a new object `name` at the parent's origin with a source set up as
  // `settings` (its clip replaced by `clip`), playing at once and destroyed when it is done.
  // Null without a running engine.
  static AudioSource* PlayOneShot(Transform* parent, const std::string& name,
                                  const std::string& clip, const AudioSource& settings);

  void OnEnable() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  uint32_t voice() const { return voice_; }

 private:
  friend class AudioDevice;
  bool playing_ = false;
  bool endPending_ = false;  // played once and not yet seen to end
  double played_ = 0;        // game seconds since Play, for the end of a clip nobody hears
  uint32_t voice_ = 0;       // the device's voice while heard
};

// The reverb a car's engine sound is heard with (the maps' reverb zones switch it). The device
// plays every preset dry for now: the preset is kept with the sound for the effect to come.
enum class AudioReverbPreset { Off, Generic, City, SewerPipe, Hangar, Cave, Underwater };

// A car's sound: the engine loop follows the revs and the throttle, and hard contacts crash
// where they happen. Through the kit's car mixer.
class VehicleAudio final : public Component {
 public:
  AudioReverbPreset reverbPreset = AudioReverbPreset::Off;
  std::string engineClip = "car_engine";
  std::string crashClip = "car_crash";
  float idlePitch = 0.6f, maxPitch = 2.2f;
  float crashImpulse = 3000;  // N·s of a full-volume crash

  AudioSource* engine() const { return engine_.get(); }
  void OnCreate() override;
  void OnUpdate() override;
  void OnCollisionEnter(const Collision& c) override;

 private:
  Ref<VehicleController> car_;
  Ref<AudioSource> engine_;
};

// ---------------------------------------------------------------------------------------------
// The device

class AudioDevice final : public FrameHook, public Sound::Backend {
 public:
  // The machine's default sound output; null with *error when there is none.
  static std::unique_ptr<AudioDevice> Open(std::string* error);
  // A device that renders into buffers (Render), stereo 16-bit at `sampleRate`.
  static std::unique_ptr<AudioDevice> OpenLoopback(int sampleRate, std::string* error);
  ~AudioDevice() override;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The open device (the last made for this engine), else null. A new engine starts with none.
  static AudioDevice* Current();

  // Moves listener and sources, applies gains (also run as the engine's frame hook).
  void Update();
  // Loopback only: the next `frames` sample frames, stereo interleaved.
  std::vector<int16_t> Render(int frames);
  bool loopback() const;
  // Voices sounding now (sources, one-shots, UI sounds and music).
  int ActiveVoices() const;

  // FrameHook
  void OnFrame(double dt, double unscaledDt) override;
  void OnEngineShutdown() override;
  // Sound::Backend
  void PlayMusic(const std::string& clip, bool loop) override;
  void StopMusic() override;
  void PlayUI(const std::string& clip, float volume) override;

  // For AudioSource.
  uint32_t StartVoice(const AudioSource& s);
  void StopVoice(uint32_t voice);
  bool VoicePlaying(uint32_t voice) const;
  uint32_t StartOneShot(const std::string& clip, Vec3 position, float volume, AudioGroup group);

  struct Impl;

 private:
  AudioDevice();
  std::unique_ptr<Impl> impl_;
};

// Decibels to a linear gain (-80 dB and below is silence).
float DecibelsToGain(float db);

}  // namespace dm
