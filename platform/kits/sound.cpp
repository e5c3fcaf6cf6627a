/*
 * Keeps the game's sound state: current music, volumes, a history of requests, clip lengths and
 * named mixer floats. Requests are recorded here first and then passed to the backend if one is
 * set, so the state and history work without a sound device. Mixer fades run as components on
 * persistent objects, which write their value into the shared state at each update and destroy
 * their object at the end. A reset clears the state but leaves the backend pointer alone.
 */
#include "platform/sound.h"

#include <algorithm>
#include <map>

#include "platform/data.h"
#include "platform/engine.h"

namespace dm {
namespace {
struct SoundState {
  std::string music;
  bool playing = false, loop = false;
  float musicVolume = 1, fxVolume = 1;
  std::vector<Sound::Played> history;
  std::map<std::string, float> mixer;
  bool clipsLoaded = false;
  std::map<std::string, float> clipLengths;
};
SoundState& S() {
  static SoundState s;
  return s;
}
// A new engine starts silent, with an empty mixer and the clip lengths read afresh.
const EngineReset kReset([] { S() = SoundState{}; });
// Where requests are also played: the open sound device, which sets and clears it itself (it
// lives as long as its owner keeps it, not as long as an engine).
Sound::Backend* g_backend = nullptr;

// One running mixer fade; lives on a persistent object so it goes with the engine.
class MixerFade : public Component {
 public:
  std::string name;
  float from = 0, to = 0, duration = 0;
  double elapsed = 0;
  bool realTime = true;
  std::function<void(float)> follow;
  void OnUpdate() override {
    auto& e = Engine::Get();
    // Real time keeps a fade moving while the game's time scale is zero.
    elapsed += realTime ? e.unscaledDeltaTime() : e.deltaTime();
    bool done = SpanElapsed(elapsed, duration);
    float t = done ? 1.0f : static_cast<float>(elapsed / duration);
    // A fade from 0 to 1 over 2 seconds gives 0.25 after 0.5 seconds. The last step takes the
    // target itself, so no rounding error is left in the mixer.
    float v = done ? to : from + (to - from) * t;
    // Stored before the callback, so a follower that reads the mixer sees the new value.
    S().mixer[name] = v;
    if (follow) follow(v);
    if (done) Destroy(gameObject());
  }
};
}  // namespace

namespace Sound {
void PlayMusic(const std::string& clip, bool loop) {
  auto& s = S();
  s.music = clip;
  s.loop = loop;
  s.playing = true;
  s.history.push_back({Played::Kind::Music, clip, s.musicVolume, loop});
  if (g_backend) g_backend->PlayMusic(clip, loop);
}
// The clip name stays set, so CurrentMusic still names the stopped clip; MusicPlaying tells
// whether it is running. A stop is recorded even when nothing was playing.
void StopMusic() {
  auto& s = S();
  s.playing = false;
  s.history.push_back({Played::Kind::StopMusic, s.music, s.musicVolume, false});
  if (g_backend) g_backend->StopMusic();
}
bool MusicPlaying() {
  return S().playing;
}
const std::string& CurrentMusic() {
  return S().music;
}
bool MusicLooping() {
  return S().loop;
}
// Entries already in the history keep the volume they were recorded with.
void SetMusicVolume(float v) {
  S().musicVolume = v;
}
float MusicVolume() {
  return S().musicVolume;
}
void SetFxVolume(float v) {
  S().fxVolume = v;
}
float FxVolume() {
  return S().fxVolume;
}
// The history and the backend both get the scaled volume: 0.5 with an effects volume of 0.8 gives
// 0.4.
void PlayUISound(const std::string& name, float volume) {
  S().history.push_back({Played::Kind::UI, name, volume * S().fxVolume, false});
  if (g_backend) g_backend->PlayUI(name, volume * S().fxVolume);
}
// The pointer is not owned here. Null detaches the device, and requests are then just recorded.
void SetBackend(Backend* b) {
  g_backend = b;
}
Backend* CurrentBackend() {
  return g_backend;
}

float ClipLength(const std::string& clip) {
  auto& s = S();
  if (!s.clipsLoaded) {
    // Set before reading, so a broken file is not read again, with another alert, on every call.
    s.clipsLoaded = true;
    if (Resources::Exists("Sounds/Clips")) {
      try {
        DataReader clips = DataReader::FromResource("Sounds/Clips").Child("clips");
        // Filled aside and moved in once every entry has passed, so a bad entry does not leave
        // half a table behind.
        std::map<std::string, float> lengths;
        for (auto& item : clips.json().items()) {
          float len = clips.Float(item.key());
          // Written as a negation so that NaN is refused along with zero and negative lengths.
          if (!(len > 0)) clips.Fail(item.key(), "must be a positive number");
          lengths[item.key()] = len;
        }
        s.clipLengths = std::move(lengths);
      } catch (const ContentError& e) {
        Log::Alert(e.what());
      }
    }
  }
  // A clip without a listed length gets the configured default, or 120 seconds if that is not set.
  auto it = s.clipLengths.find(clip);
  if (it != s.clipLengths.end()) return it->second;
  return Settings::GetFloat("sound.default_clip_seconds", 120);
}

const std::vector<Played>& History() {
  return S().history;
}
void ClearHistory() {
  S().history.clear();
}
void Reset() {
  S() = SoundState{};
}
}  // namespace Sound

namespace AudioMixer {
void SetFloat(const std::string& name, float value) {
  S().mixer[name] = value;
}
// When the name is unknown, value is left untouched; FadeFloat relies on this for its starting
// value.
bool GetFloat(const std::string& name, float& value) {
  auto it = S().mixer.find(name);
  if (it == S().mixer.end()) return false;
  value = it->second;
  return true;
}
void FadeFloat(const std::string& name, float target, float seconds, bool ignoreTimeScale,
               std::function<void(float)> follow) {
  // Without an engine there are no updates to drive a fade, so the target is set at once and the
  // follower is told once.
  if (!Engine::Exists() || seconds <= 0) {
    S().mixer[name] = target;
    if (follow) follow(target);
    return;
  }
  // A newer fade of the same float replaces the running one.
  for (auto* f : Engine::Get().FindObjectsOfType<MixerFade>(true))
    if (f->name == name) Destroy(f->gameObject());
  // A replaced fade hands over the value it had reached, so the float does not jump. A name never
  // set starts at the target and holds it for the whole fade.
  float from = target;
  GetFloat(name, from);
  GameObject* go = CreateObject("MixerFade");
  MakePersistent(go);
  auto* fade = go->AddComponent<MixerFade>();
  fade->name = name;
  fade->from = from;
  fade->to = target;
  fade->duration = seconds;
  fade->realTime = ignoreTimeScale;
  fade->follow = std::move(follow);
}
}  // namespace AudioMixer

}  // namespace dm
