// The OpenAL Soft device: buffers per clip, a voice per sound heard, the listener on the main
// camera. OpenAL's space is right-handed (-z ahead), ours left-handed (+z ahead): z flips.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/sound.h"
#include "platform/vehicle.h"

namespace dm {

namespace {
// Does not own the device: the caller of Open or OpenLoopback does. Both set it once the device
// works, and the destructor clears it if it still points to that device.
AudioDevice* g_device = nullptr;
// A device is opened for an engine (it hooks into its frames, its sources are that engine's
// objects): a new engine starts with none, silent until the caller opens one for it.
const EngineReset kReset([] {
  // Compared before g_device is cleared, and only this device is detached: another back end stays
  // in place.
  if (g_device && Sound::CurrentBackend() == g_device) Sound::SetBackend(nullptr);
  g_device = nullptr;
});

void AlPos(ALuint src, ALenum what, Vec3 v) {
  alSource3f(src, what, v.x, v.y, -v.z);
}

// Reads the mixer on every call, so a volume change is heard at the next Update. db starts at 0,
// which is a gain of 1.
float GroupGain(AudioGroup g) {
  float db = 0;
  if (g == AudioGroup::Vehicle) {
    VehicleSettings::Instance().audioMixer.GetFloat("volume", db);
  } else {
    AudioMixer::GetFloat("volume", db);
  }
  return DecibelsToGain(db);
}
}  // namespace

struct AudioDevice::Impl {
  enum class Kind { Source, OneShot, UI, Music };
  // spatial, loop and linear are fixed when the voice starts. For a Source voice, Update copies
  // volume and group from the owner each time; the other kinds have no owner. timePaused marks a
  // voice that Update itself paused, so that it alone is resumed.
  struct Voice {
    ALuint src = 0;
    Kind kind = Kind::OneShot;
    Ref<AudioSource> owner;
    AudioGroup group = AudioGroup::Effects;
    float volume = 1;
    bool spatial = false, loop = false, timePaused = false, linear = false;
  };
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  // One buffer per clip name, shared by all voices that play it and kept until the device is
  // destroyed.
  std::map<std::string, ALuint> buffers;
  std::map<uint32_t, Voice> voices;
  // Ids start at 1 because 0 means "no voice" in music, in AudioSource::voice_ and in what Start
  // returns.
  uint32_t next = 1;
  uint32_t music = 0;

  // Returns 0 for a clip that is missing or has no samples. That is not stored here; AudioClips
  // keeps the failed load.
  ALuint Buffer(const std::string& clip) {
    if (auto it = buffers.find(clip); it != buffers.end()) return it->second;
    auto c = AudioClips::Load(clip);
    if (!c || c->samples.empty()) return 0;
    ALuint b = 0;
    alGenBuffers(1, &b);
    // OpenAL copies the samples, so the clip may be freed afterwards. It places only mono buffers
    // in space; stereo ones play without a position.
    alBufferData(b, c->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, c->samples.data(),
                 static_cast<ALsizei>(c->samples.size() * 2), c->sampleRate);
    buffers[clip] = b;
    return b;
  }

  // Every kind of sound starts here. The voice comes by value, gets its OpenAL source and is
  // stored under a new id. Returns 0, with nothing stored, when there is no buffer or no source to
  // be had.
  uint32_t Start(const std::string& clip, Voice v, Vec3 pos, float pitch, float minD, float maxD) {
    ALuint buf = Buffer(clip);
    if (!buf) return 0;
    // Clears any older error, so that the check below speaks of alGenSources alone.
    alGetError();
    alGenSources(1, &v.src);
    if (alGetError() != AL_NO_ERROR) return 0;  // out of voices: this sound is dropped
    alSourcei(v.src, AL_BUFFER, static_cast<ALint>(buf));
    alSourcei(v.src, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.src, AL_PITCH, std::clamp(pitch, 0.25f, 4.0f));
    if (v.spatial) {
      alSourcei(v.src, AL_SOURCE_RELATIVE, AL_FALSE);
      AlPos(v.src, AL_POSITION, pos);
      // The same lower bound as in GainAt, so both give the same curve. With a reference of 5, a
      // listener 20 away hears 5 / 20 = 0.25 of the gain.
      alSourcef(v.src, AL_REFERENCE_DISTANCE, std::max(0.1f, minD));
      alSourcef(v.src, AL_MAX_DISTANCE, std::max(minD, maxD));
      alSourcef(v.src, AL_ROLLOFF_FACTOR, 1);
      // A linear fall-off is the source's own model (the device allows one per source).
      if (v.linear) alSourcei(v.src, AL_DISTANCE_MODEL, AL_LINEAR_DISTANCE_CLAMPED);
    } else {
      // A relative source at the origin sits on the listener wherever the camera goes, so distance
      // has no effect on it.
      alSourcei(v.src, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(v.src, AL_POSITION, 0, 0, 0);
    }
    // Set before the source plays, or its first moments would be heard at OpenAL's default gain of
    // 1.
    alSourcef(v.src, AL_GAIN, Gain(v));
    alSourcePlay(v.src);
    uint32_t id = next++;
    voices[id] = v;
    return id;
  }

  // Music takes its volume from the sound kit and ignores v.volume; music and UI don't pass
  // through GroupGain. The other kinds may be boosted up to 4 times before the mixer: volume 0.5
  // at -20 dB gives 0.05.
  float Gain(const Voice& v) const {
    switch (v.kind) {
      case Kind::Music:
        return std::clamp(Sound::MusicVolume(), 0.0f, 1.0f);
      case Kind::UI:
        return std::clamp(v.volume, 0.0f, 1.0f);
      default:
        return std::clamp(v.volume, 0.0f, 4.0f) * GroupGain(v.group);
    }
  }

  // An unknown id does nothing, so a holder may stop a voice that has already been removed. It
  // erases from voices, so loops over that map gather ids first and stop them afterwards.
  void Stop(uint32_t id) {
    auto it = voices.find(id);
    if (it == voices.end()) return;
    alSourceStop(it->second.src);
    alDeleteSources(1, &it->second.src);
    voices.erase(it);
  }

  // A paused source counts as playing, so that a pause is not taken for the end; only a stopped
  // one has ended.
  bool Playing(const Voice& v) const {
    ALint state = 0;
    alGetSourcei(v.src, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED || (state == AL_INITIAL);
  }
};

AudioDevice::AudioDevice() : impl_(std::make_unique<Impl>()) {}

// An early return destroys the half-built device, and its destructor releases what was opened so
// far. g_device and the back end are set last, so a failed call leaves both as they were.
std::unique_ptr<AudioDevice> AudioDevice::Open(std::string* error) {
  std::unique_ptr<AudioDevice> d(new AudioDevice());
  auto& im = *d->impl_;
  im.device = alcOpenDevice(nullptr);
  if (!im.device) {
    if (error) *error = "no sound output (OpenAL found no device)";
    return nullptr;
  }
  im.context = alcCreateContext(im.device, nullptr);
  if (!im.context || !alcMakeContextCurrent(im.context)) {
    if (error) *error = "OpenAL could not start on the sound output";
    return nullptr;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // Lets Start give a linear source its own model; the others keep the inverse clamped one, which
  // is also the default per source.
  if (alIsExtensionPresent("AL_EXT_source_distance_model")) alEnable(AL_SOURCE_DISTANCE_MODEL);
  g_device = d.get();
  Sound::SetBackend(d.get());
  return d;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int sampleRate, std::string* error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    if (error) *error = "OpenAL has no loopback device (ALC_SOFT_loopback)";
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  std::unique_ptr<AudioDevice> d(new AudioDevice());
  auto& im = *d->impl_;
  im.renderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !im.renderSamples) {
    if (error) *error = "OpenAL's loopback functions are missing";
    return nullptr;
  }
  im.device = open(nullptr);
  if (!im.device || !supported(im.device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
    if (error) *error = "OpenAL's loopback device can't render 16-bit stereo at that rate";
    return nullptr;
  }
  // Pairs of key and value ended by 0. The format must match what Render hands over: two int16_t
  // per frame.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_SHORT_SOFT,
                          ALC_FREQUENCY,
                          sampleRate,
                          0};
  im.context = alcCreateContext(im.device, attrs);
  if (!im.context || !alcMakeContextCurrent(im.context)) {
    if (error) *error = "OpenAL could not start its loopback device";
    return nullptr;
  }
  im.loopback = true;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  if (alIsExtensionPresent("AL_EXT_source_distance_model")) alEnable(AL_SOURCE_DISTANCE_MODEL);
  g_device = d.get();
  Sound::SetBackend(d.get());
  return d;
}

// Sources go before buffers, since OpenAL refuses to delete a buffer that a source still uses, and
// both need the context to be current. Then the context is released and destroyed, and the device
// closed last. The null checks serve a device whose opening failed halfway.
AudioDevice::~AudioDevice() {
  auto& im = *impl_;
  if (Engine::Exists()) Engine::Get().RemoveFrameHook(this);
  if (im.context) {
    for (auto& [id, v] : im.voices) {
      alSourceStop(v.src);
      alDeleteSources(1, &v.src);
    }
    for (auto& [name, b] : im.buffers) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(im.context);
  }
  if (im.device) alcCloseDevice(im.device);
  if (g_device == this) g_device = nullptr;
  if (Sound::CurrentBackend() == this) Sound::SetBackend(nullptr);
}

AudioDevice* AudioDevice::Current() {
  return g_device;
}

bool AudioDevice::loopback() const {
  return impl_->loopback;
}

// Asks OpenAL for each state, so a voice that has ended but is not yet removed by Update is not
// counted, while a paused one is.
int AudioDevice::ActiveVoices() const {
  int n = 0;
  for (auto& [id, v] : impl_->voices) n += impl_->Playing(v) ? 1 : 0;
  return n;
}

// 100 frames give 200 values. An ordinary device returns zeros, and a count of 0 or less an empty
// buffer. Sounds on the loopback device advance only by the frames rendered here.
std::vector<int16_t> AudioDevice::Render(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(std::max(0, frames)) * 2, 0);
  if (impl_->loopback && frames > 0) impl_->renderSamples(impl_->device, out.data(), frames);
  return out;
}

void AudioDevice::OnFrame(double, double) {
  Update();
}

// Stops everything but the music, which has no owner among the objects and plays on.
void AudioDevice::OnEngineShutdown() {
  // The sources belonged to that engine's objects.
  std::vector<uint32_t> ids;
  for (auto& [id, v] : impl_->voices)
    if (v.kind != Impl::Kind::Music) ids.push_back(id);
  for (uint32_t id : ids) impl_->Stop(id);
}

// Places the listener, refreshes each voice from its source, and then removes those that have
// ended. Without a main camera the listener stays where it was.
void AudioDevice::Update() {
  auto& im = *impl_;
  if (Camera* cam = Engine::Exists() ? Camera::main() : nullptr) {
    const Transform* t = cam->transform();
    Vec3 p = t->position(), f = t->forward(), u = t->up();
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    const ALfloat orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orient);
  }
  bool timeStands = Engine::Exists() && Engine::Get().timeScale() == 0;
  std::vector<uint32_t> done;
  for (auto& [id, v] : im.voices) {
    if (v.kind == Impl::Kind::Source) {
      AudioSource* s = v.owner.get();
      // The object is gone or switched off, so its voice ends even if the clip has not.
      if (!s || !s->isActiveAndEnabled()) {
        done.push_back(id);
        continue;
      }
      // Muting is volume 0 on a running voice, so an unmuted source is heard further on in its
      // clip and not from the start.
      v.volume = s->mute ? 0.0f : s->volume;
      v.group = s->group;
      alSourcef(v.src, AL_PITCH, std::clamp(s->pitch, 0.25f, 4.0f));
      // Asks the voice and not the source: a change to spatial, loop, rolloff or the distances
      // takes effect at the next Play.
      if (v.spatial) AlPos(v.src, AL_POSITION, s->transform()->position());
    }
    alSourcef(v.src, AL_GAIN, im.Gain(v));
    // Game sounds stand still with the game's time; music and the UI go on.
    if (v.spatial && timeStands && !v.timePaused) {
      alSourcePause(v.src);
      v.timePaused = true;
    } else if (v.spatial && !timeStands && v.timePaused) {
      // Playing a paused source resumes it where it stood.
      alSourcePlay(v.src);
      v.timePaused = false;
    }
    if (!v.timePaused && !im.Playing(v)) done.push_back(id);
  }
  for (uint32_t id : done) {
    auto it = im.voices.find(id);
    if (it != im.voices.end() && it->second.kind == Impl::Kind::Source)
      if (AudioSource* s = it->second.owner.get(); s && s->voice_ == id) {
        // Done only while the source still holds this id, so a newer voice is not forgotten.
        // endPending_ is left set: AudioSource::OnUpdate sees from it that the clip has ended.
        s->voice_ = 0;
        s->playing_ = false;
      }
    if (id == im.music) im.music = 0;
    im.Stop(id);
  }
}

// The old track stops first, so a clip that can't be loaded leaves silence and music at 0.
void AudioDevice::PlayMusic(const std::string& clip, bool loop) {
  auto& im = *impl_;
  if (im.music) im.Stop(im.music);
  Impl::Voice v;
  v.kind = Impl::Kind::Music;
  // The generated tracks are short loops: a track plays until the music manager changes it.
  v.loop = true;
  (void)loop;
  im.music = im.Start(clip, v, {}, 1, 1, 1);
}

void AudioDevice::StopMusic() {
  if (impl_->music) impl_->Stop(impl_->music);
  impl_->music = 0;
}

// The id is not kept: Update removes the voice once it has played. It is not spatial, so the pause
// does not hold it.
void AudioDevice::PlayUI(const std::string& clip, float volume) {
  Impl::Voice v;
  v.kind = Impl::Kind::UI;
  v.volume = volume;
  impl_->Start(clip, v, {}, 1, 1, 1);
}

uint32_t AudioDevice::StartVoice(const AudioSource& s) {
  Impl::Voice v;
  v.kind = Impl::Kind::Source;
  // The owner is needed non-const because Update resets its voice_ and playing_ when the voice
  // ends.
  v.owner = const_cast<AudioSource*>(&s);
  v.group = s.group;
  v.volume = s.mute ? 0.0f : s.volume;
  v.spatial = s.spatial;
  v.loop = s.loop;
  v.linear = s.rolloff == AudioRolloff::Linear;
  return impl_->Start(s.clip, v, s.transform()->position(), s.pitch, s.minDistance, s.maxDistance);
}

void AudioDevice::StopVoice(uint32_t voice) {
  impl_->Stop(voice);
}

bool AudioDevice::VoicePlaying(uint32_t voice) const {
  auto it = impl_->voices.find(voice);
  return it != impl_->voices.end() && impl_->Playing(it->second);
}

// Has no owner, so position and volume stay as given here. 5 and 400 are also AudioSource's
// default distances, and the fall-off is inverse.
uint32_t AudioDevice::StartOneShot(const std::string& clip, Vec3 position, float volume,
                                   AudioGroup group) {
  Impl::Voice v;
  v.kind = Impl::Kind::OneShot;
  v.group = group;
  v.volume = volume;
  v.spatial = true;
  return impl_->Start(clip, v, position, 1, 5, 400);
}

// ---------------------------------------------------------------------------------------------
// Sources

void AudioSource::Play() {
  // Ends the voice of an earlier Play, which would otherwise sound on with nobody holding its id.
  Stop();
  playing_ = true;
  played_ = 0;
  endPending_ = !loop;
  // May give 0 when the clip can't be played. isPlaying is then false, and a source that does not
  // loop is treated as done at its next OnUpdate.
  if (AudioDevice* d = AudioDevice::Current()) voice_ = d->StartVoice(*this);
}

void AudioSource::Stop() {
  // A source stopped by hand has no end to wait for, so destroyWhenDone does not destroy its
  // object.
  endPending_ = false;
  if (voice_)
    if (AudioDevice* d = AudioDevice::Current()) d->StopVoice(voice_);
  voice_ = 0;
  playing_ = false;
}

// Without a device the flag alone decides. With one a voice is needed too, so a source started
// before the device was opened does not count as playing.
bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  AudioDevice* d = AudioDevice::Current();
  if (!d) return true;
  return voice_ && d->VoicePlaying(voice_);
}

void AudioSource::PlayClipAtPoint(const std::string& clip, Vec3 position, float volume,
                                  AudioGroup group) {
  if (AudioDevice* d = AudioDevice::Current()) d->StartOneShot(clip, position, volume, group);
}

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}
AudioSource* AudioSource::PlayOneShot(Transform* parent, const std::string& name,
                                      const std::string& clip, const AudioSource& settings) {
  if (!Engine::Exists()) return nullptr;
  GameObject* go = CreateObject(name, parent);
  auto* s = go->AddComponent<AudioSource>();
  s->clip = clip;
  s->loop = false;
  s->mute = settings.mute;
  s->volume = settings.volume;
  s->pitch = settings.pitch;
  s->spatial = settings.spatial;
  s->minDistance = settings.minDistance;
  s->maxDistance = settings.maxDistance;
  s->rolloff = settings.rolloff;
  s->group = settings.group;
  s->destroyWhenDone = true;
  // Comes after the settings, because the voice takes the clip, the distances and the rolloff when
  // it starts.
  s->Play();
  return s;
}

float AudioSource::GainAt(float distance) const {
  if (mute) return 0;
  if (!spatial) return volume;
  float lo = std::max(minDistance, 0.0f), hi = std::max(maxDistance, lo);
  if (rolloff == AudioRolloff::Linear) {
    // Written as a negation so that NaN also gives the full volume. Past the next check hi is
    // greater than lo, so the division is never by zero. With 10 and 110, a distance of 60 gives 1
    // - 50 / 100 = half the volume.
    if (!(distance > lo)) return volume;
    if (distance >= hi) return 0;
    return volume * (1 - (distance - lo) / (hi - lo));
  }
  // Inverse and clamped, as the device hears it (its reference distance is at least 0.1 m).
  float ref = std::max(lo, 0.1f);
  // With 5 and 400 the gain is 0.25 at 20 and stays at 5 / 400 = 0.0125 from 400 on: unlike the
  // linear kind, it never reaches 0.
  float d = std::clamp(distance, ref, std::max(hi, ref));
  return volume * ref / d;
}

// Watches for the end of a source that does not loop. With a device, the voice's state tells it;
// without one, the time counted in played_ does.
void AudioSource::OnUpdate() {
  if (loop || !endPending_) return;
  if (!AudioDevice::Current()) {
    // Nobody hears it: it plays for its clip's length of game time (the file's, else the
    // length the content's clip list gives).
    played_ += Engine::Get().deltaTime();
    auto c = AudioClips::Load(clip);
    if (!SpanElapsed(played_, c ? c->length() : Sound::ClipLength(clip))) return;
    // No device is there to clear the flag, as Update otherwise does.
    playing_ = false;
  } else if (isPlaying()) {
    return;
  }
  endPending_ = false;
  if (destroyWhenDone) Destroy(gameObject());
}

void AudioSource::OnDisable() {
  Stop();
}
void AudioSource::OnDestroy() {
  Stop();
}

// ---------------------------------------------------------------------------------------------
// Cars

void VehicleAudio::OnCreate() {
  car_ = GetComponent<VehicleController>();
  GameObject* go = CreateObject("EngineSound", transform());
  auto* s = go->AddComponent<AudioSource>();
  s->clip = engineClip;
  s->loop = true;
  s->group = AudioGroup::Vehicle;
  s->minDistance = 4;
  // The loop runs from the start but unheard, until OnUpdate sets the volume from the car.
  s->volume = 0;
  engine_ = s;
  s->Play();
}

// Only writes pitch and volume to the source; the device applies them in its next Update.
void VehicleAudio::OnUpdate() {
  VehicleController* car = car_.get();
  AudioSource* s = engine_.get();
  if (!car || !s) return;
  // At least 1, so that equal or swapped RPM limits don't divide by zero or turn the scale round.
  float span = std::max(1.0f, car->maxEngineRPM - car->minEngineRPM);
  float revs = std::clamp((car->engineRPM - car->minEngineRPM) / span, 0.0f, 1.0f);
  // Halfway between the RPM limits the default pitches give 0.6 + 1.6 * 0.5 = 1.4.
  s->pitch = idlePitch + (maxPitch - idlePitch) * revs;
  // A running engine is heard at 0.35 without throttle, 0.675 at half and 1 at full. A stopped one
  // is silent while its loop goes on.
  s->volume = car->engineRunning ? 0.35f + 0.65f * std::clamp(car->throttleInput, 0.0f, 1.0f) : 0;
}

void VehicleAudio::OnCollisionEnter(const Collision& c) {
  float impulse = c.impulse.Length();
  // Contacts up to a tenth of crashImpulse make no sound, by default 300; the negated test drops
  // NaN too.
  if (!(impulse > crashImpulse * 0.1f)) return;
  Vec3 at = c.contactCount() > 0 ? c.GetContact(0).point : transform()->position();
  // By default an impulse of 1500 plays at 0.5 and 3000 or more at 1, while 400 would give 0.13
  // and is raised to 0.15. Each crash is its own one-shot, so several can overlap.
  AudioSource::PlayClipAtPoint(crashClip, at, std::clamp(impulse / crashImpulse, 0.15f, 1.0f),
                               AudioGroup::Vehicle);
}

}  // namespace dm
