// Sound on OpenAL Soft, heard through its loopback device: clips, UI sounds, mixers in dB,
// distance, the pause, and the car engine following its revs.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/camera.h"
#include "platform/sound.h"
#include "platform/vehicle.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace dm;

// The sample count is seconds * rate cut to a whole number: 0.05 s at 22050 gives 1102 samples,
// not 1102.5. The peak of 20000 stays under the 16-bit limit of 32767, so the wave is never
// clipped.
AudioClip Sine(double freq, double seconds, int rate = 22050) {
  AudioClip c;
  c.sampleRate = rate;
  for (int i = 0; i < static_cast<int>(seconds * rate); ++i)
    c.samples.push_back(static_cast<int16_t>(20000 * std::sin(6.283185307 * freq * i / rate)));
  return c;
}

// OpenAL dithers its 16-bit output: silence measures a fraction of one step.
constexpr double kSilent = 8;

// Squares are summed as doubles, since a few samples of 20000 squared would already overflow an
// int. A full sine from Sine measures about 20000 / sqrt(2) = 14142. An empty buffer gives 0
// rather than a division by zero.
double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / s.size());
}

// Sign changes of the left channel.
int Crossings(const std::vector<int16_t>& s) {
  // Samples are interleaved in pairs, so each one is compared with the one two places before it.
  // Zero counts as positive, which keeps a wave touching zero from counting twice, and a buffer of
  // one pair or less gives 0.
  int n = 0;
  for (size_t i = 2; i < s.size(); i += 2) n += (s[i] >= 0) != (s[i - 2] >= 0);
  return n;
}

// Thirty bytes are fewer than the RIFF, format and data headers need together, so the second
// refusal is of a file cut inside its headers, where the first has only the opening tag.
TEST(Wav, RoundTripsAndRefusesOtherFiles) {
  AudioClip c = Sine(440, 0.1);
  c.channels = 1;
  auto back = Wav::Decode(Wav::Encode(c));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->samples, c.samples);
  EXPECT_NEAR(back->length(), 0.1f, 0.001f);
  std::string why;
  EXPECT_FALSE(Wav::Decode("RIFF", &why));
  EXPECT_FALSE(Wav::Decode(Wav::Encode(c).substr(0, 30), &why));
  EXPECT_FALSE(why.empty());
}

// Gives each test its own content folder with a two-second and a 0.05-second clip. No device is
// open until a test calls OpenDevice, so tests of plain source state also run where OpenAL can't
// open one.
class Audio : public dmtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content_ = dmtest::TempDir("sounds");
    std::filesystem::create_directories(content_ + "/Sounds");
    Write("beep", Sine(440, 2.0));
    Write("short", Sine(440, 0.05));
    oldRoot_ = Resources::ContentRoot();
    Resources::SetContentRoot(content_);
    // Clips, sound history and mixer levels are shared by the whole process. Without these resets
    // a test would start with the last one's clips, or at the -80 dB the mixer test ends with.
    AudioClips::Clear();
    Sound::Reset();
    AudioMixer::SetFloat("volume", 0);
    VehicleSettings::Reset();
  }
  // The root goes back to the old folder before this one is removed, so nothing later looks for
  // clips in a deleted folder.
  void TearDown() override {
    device_.reset();
    AudioClips::Clear();
    Sound::Reset();
    Resources::SetContentRoot(oldRoot_);
    std::filesystem::remove_all(content_);
    EngineTest::TearDown();
  }
  // Relies on the Sounds folder made in SetUp. Binary mode keeps sample bytes that look like line
  // ends from being translated on some platforms.
  void Write(const std::string& name, const AudioClip& c) {
    std::ofstream f(content_ + "/Sounds/" + name + ".wav", std::ios::binary);
    std::string b = Wav::Encode(c);
    f.write(b.data(), static_cast<std::streamsize>(b.size()));
  }
  // On failure the reason stays in skipWhy_ and no hook or camera is made, so the caller can skip
  // the test. On success the camera stays at the origin, from which the tests count their
  // distances.
  bool OpenDevice() {
    std::string why;
    device_ = AudioDevice::OpenLoopback(44100, &why);
    if (!device_) {
      skipWhy_ = why;
      return false;
    }
    // The engine gets a plain pointer; device_ keeps the ownership.
    engine().AddFrameHook(device_.get());
    GameObject* cam = CreateObject("MainCamera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    return true;
  }
  // A tenth of a second of what the player hears, after one frame and the few milliseconds
  // OpenAL takes to glide to new gains.
  std::vector<int16_t> Listen(int frames = 4410) {
    // The frame carries changes made to sources and mixers to the device. The 4096 frames then
    // thrown away are about 93 ms at 44100 Hz, so the returned block holds only settled gains.
    Frames(1);
    device_->Render(4096);
    return device_->Render(frames);
  }
  // The source is set up but not started: the caller must call Play. It loops, so it can't run out
  // during several calls of Listen.
  AudioSource* Source(const std::string& clip, Vec3 at, bool spatial) {
    GameObject* go = CreateObject("Speaker");
    go->transform().SetPosition(at);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->spatial = spatial;
    return s;
  }
  std::string content_, oldRoot_, skipWhy_;
  std::unique_ptr<AudioDevice> device_;
};

// The failed load is remembered as well, so the second request for the same name returns null
// without a second warning.
TEST_F(Audio, AMissingClipPlaysNothingAndWarnsOnce) {
  dmtest::LogCapture log;
  EXPECT_EQ(AudioClips::Load("nope"), nullptr);
  EXPECT_EQ(AudioClips::Load("nope"), nullptr);
  EXPECT_EQ(AudioClips::Load("../beep"), nullptr) << "a name that leaves the folder is no clip";
  int warnings = 0;
  for (auto& l : log.lines()) warnings += l.find("'nope'") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  ASSERT_NE(AudioClips::Load("beep"), nullptr);
  EXPECT_NEAR(AudioClips::Load("beep")->length(), 2.0f, 0.01f);
}

// A new engine may read another content folder: the clips are read afresh.
TEST_F(Audio, ANewEngineReadsTheClipsAfresh) {
  ASSERT_NE(AudioClips::Load("beep"), nullptr);
  EXPECT_EQ(AudioClips::Load("later"), nullptr);
  Write("later", Sine(220, 0.5));
  std::filesystem::remove(content_ + "/Sounds/beep.wav");
  EXPECT_NE(AudioClips::Load("beep"), nullptr) << "held for this engine";
  EXPECT_EQ(AudioClips::Load("later"), nullptr) << "missing for this engine";
  // The old engine is destroyed before the new one is built. Assigning alone would construct the
  // new one while the old one still lived.
  engine_.reset();
  engine_ = std::make_unique<Engine>(MakeVirtualClock());
  EXPECT_EQ(AudioClips::Load("beep"), nullptr);
  ASSERT_NE(AudioClips::Load("later"), nullptr);
  EXPECT_NEAR(AudioClips::Load("later")->length(), 0.5f, 0.01f);
}

// The fixture still owns the device after its engine has gone, so the last check can ask it
// directly whether the new engine's sound reached it.
TEST_F(Audio, ANewEngineStartsWithoutTheLastOnesDevice) {
  if (!OpenDevice()) GTEST_SKIP() << skipWhy_;
  ASSERT_EQ(AudioDevice::Current(), device_.get());
  ASSERT_EQ(Sound::CurrentBackend(), device_.get());
  engine_.reset();
  engine_ = std::make_unique<Engine>(MakeVirtualClock());
  EXPECT_EQ(AudioDevice::Current(), nullptr);
  EXPECT_EQ(Sound::CurrentBackend(), nullptr);
  Sound::PlayUISound("beep");  // recorded, heard nowhere
  EXPECT_EQ(device_->ActiveVoices(), 0);
}

// No device is opened and no frame runs: playing and stopping change the source's own state at
// once.
TEST_F(Audio, WithoutADeviceSourcesKeepTheirState) {
  AudioSource* s = Source("beep", {}, true);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  Sound::PlayUISound("beep", 1);  // recorded, not heard
  EXPECT_EQ(Sound::History().size(), 1u);
}

TEST_F(Audio, AOneShotIsHeardAndSilenceIsSilent) {
  if (!OpenDevice()) GTEST_SKIP() << skipWhy_;
  EXPECT_LT(Rms(Listen()), kSilent) << "nothing played, nothing heard";
  Sound::PlayUISound("beep", 1);
  EXPECT_GT(Rms(Listen()), 1000);
  Sound::PlayUISound("nope", 1);  // a missing clip: silence, no failure
  Sound::ClearHistory();
  Sound::PlayUISound("short", 1);
  // One second is rendered, far more than the 0.05 s of the short clip. With the earlier Listen
  // the beep has played about 1.3 s of its 2 s, so it must still hold its voice.
  Listen(44100);  // it ends and is let go
  Frames(1);
  EXPECT_EQ(device_->ActiveVoices(), 1) << "only the two-second beep still sounds";
}

TEST_F(Audio, MixersInDecibelsScaleAndMuteTheirGroups) {
  if (!OpenDevice()) GTEST_SKIP() << skipWhy_;
  AudioSource* fx = Source("beep", {0, 0, 2}, false);
  fx->Play();
  double full = Rms(Listen());
  ASSERT_GT(full, 1000);
  AudioMixer::SetFloat("volume", -20);
  // Decibels become a gain by 10^(dB / 20): -20 gives 0.1, and at -80 a peak of 20000 comes to 2
  // at most, below kSilent.
  EXPECT_NEAR(Rms(Listen()) / full, 0.1, 0.02) << "-20 dB is a tenth";
  AudioMixer::SetFloat("volume", -80);
  EXPECT_LT(Rms(Listen()), kSilent) << "a muted mixer is silent";
  // The car mixer is its own group.
  fx->group = AudioGroup::Vehicle;
  // The first mixer is still at -80 dB here, so hearing the source again shows that its group is
  // looked up anew while it plays.
  EXPECT_GT(Rms(Listen()), 1000);
  VehicleSettings::Instance().audioMixer.SetFloat("volume", -80);
  EXPECT_LT(Rms(Listen()), kSilent);
}

TEST_F(Audio, AFarCrashSoundsFarAndThePauseHoldsGameSounds) {
  if (!OpenDevice()) GTEST_SKIP() << skipWhy_;
  AudioSource* s = Source("beep", {0, 0, 5}, true);
  s->Play();
  double near = Rms(Listen());
  s->transform()->SetPosition({0, 0, 200});
  double far = Rms(Listen());
  EXPECT_GT(near, 1000);
  EXPECT_LT(far, near / 10) << "40 times as far is much quieter";
  EXPECT_GT(far, kSilent);

  // Back at 5 m, where it was heard above 1000, so the silence that follows can come only from the
  // pause and not from the distance.
  s->transform()->SetPosition({0, 0, 5});
  engine().SetTimeScale(0);
  EXPECT_LT(Rms(Listen()), kSilent) << "the pause holds the game's sounds";
  Sound::PlayUISound("beep", 1);
  EXPECT_GT(Rms(Listen()), 1000) << "the pause menu's sounds are heard";
  engine().SetTimeScale(1);
}

TEST_F(Audio, PitchFollowsTheCarsRevs) {
  // The engine source's pitch climbs with the revs; a higher pitch is a higher tone.
  dmtest::LogCapture log;  // a car without wheels says so
  GameObject* car = CreateObject("Car");
  car->AddComponent<Rigidbody>();
  auto* vc = car->AddComponent<VehicleController>();
  auto* va = car->AddComponent<VehicleAudio>();
  ASSERT_NE(va->engine(), nullptr);
  va->engine()->clip = "beep";
  vc->engineRunning = true;
  vc->engineRPM = vc->minEngineRPM;
  // The update is called by hand rather than through a frame, so the audio reads exactly the revs
  // set above.
  va->OnUpdate();
  float idle = va->engine()->pitch;
  vc->engineRPM = vc->maxEngineRPM;
  va->OnUpdate();
  EXPECT_FLOAT_EQ(idle, va->idlePitch);
  EXPECT_FLOAT_EQ(va->engine()->pitch, va->maxPitch);

  // The pitch values above need no device and are checked before the test can be skipped.
  if (!OpenDevice()) GTEST_SKIP() << skipWhy_;
  AudioSource* s = Source("beep", {}, false);
  s->Play();
  int low = Crossings(Listen());
  s->pitch = 2;
  // In the tenth of a second heard, 440 Hz changes sign about 88 times and 880 Hz about 176 times,
  // hence the ratio of 2.
  int high = Crossings(Listen());
  EXPECT_NEAR(static_cast<double>(high) / low, 2.0, 0.2);
}

// A wreck's explosion: a one-shot on the car that goes when its clip ends, held by the pause,
// falling off in a straight line to nothing at its maximum distance.
TEST_F(Audio, AOneShotOnAnObjectPlaysOnceAndGoesWithItsClip) {
  GameObject* car = CreateObject("Car");
  // This source belongs to no object; it only carries the settings for the one-shot.
  AudioSource settings;
  settings.minDistance = 0;
  settings.maxDistance = 25;
  settings.rolloff = AudioRolloff::Linear;
  settings.group = AudioGroup::Vehicle;
  AudioSource* boom = AudioSource::PlayOneShot(&car->transform(), "Explosion", "beep", settings);
  ASSERT_TRUE(boom);
  // The Ref reads as null once the object is destroyed, while boom is a plain pointer that would
  // dangle. The checks after the clip's end therefore go through go.
  Ref<GameObject> go(boom->gameObject());
  EXPECT_EQ(go->transform().parent(), &car->transform());
  EXPECT_EQ(go->name, "Explosion");
  EXPECT_TRUE(boom->isPlaying());
  EXPECT_TRUE(boom->destroyWhenDone);
  EXPECT_EQ(boom->group, AudioGroup::Vehicle);
  struct Case {
    AudioRolloff rolloff;
    float distance, gain;
  } cases[] = {{AudioRolloff::Linear, 0, 1},         {AudioRolloff::Linear, 12.5f, 0.5f},
               {AudioRolloff::Linear, 30, 0},        {AudioRolloff::Logarithmic, 0, 1},
               {AudioRolloff::Logarithmic, 1, 0.1f}, {AudioRolloff::Logarithmic, 50, 0.004f}};
  // Linear gain is 1 - distance / 25, so 12.5 gives 0.5 and 30 gives 0. The logarithmic values fit
  // 0.1 / distance, with the distance held between 0.1 and 25: 50 counts as 25 and gives 0.004.
  for (auto& c : cases) {
    boom->rolloff = c.rolloff;
    EXPECT_NEAR(boom->GainAt(c.distance), c.gain, 1e-5f) << c.distance;
  }
  boom->mute = true;
  EXPECT_FLOAT_EQ(boom->GainAt(0), 0);
  EXPECT_TRUE(boom->isPlaying()) << "a muted source plays on unheard";

  // The clip lasts 2 s of game time; the pause holds it.
  Time::SetTimeScale(0);
  // Three seconds outlast the two-second clip, so the object would be gone if the clip's time ran
  // on through the pause.
  engine().RunFor(3);
  EXPECT_TRUE(go);
  Time::SetTimeScale(1);
  // 1.9 s and then 0.2 s lie on either side of the clip's 2 s, which pins the removal to its end.
  // The source is still muted, so muting doesn't stop its clock either.
  engine().RunFor(1.9);
  EXPECT_TRUE(go && go->GetComponent<AudioSource>()->isPlaying());
  engine().RunFor(0.2);
  EXPECT_FALSE(go);

  // A plain source stops at its clip's end and stays; a looping one goes on.
  AudioSource* horn = Source("short", {}, true);
  horn->loop = false;
  horn->Play();
  AudioSource* hum = Source("short", {}, true);
  hum->Play();
  // Ten times the clip's 0.05 s, so the plain source has ended and the looping one has gone round
  // several times.
  engine().RunFor(0.5);
  EXPECT_FALSE(horn->isPlaying());
  EXPECT_TRUE(horn->gameObject()->activeSelf());
  EXPECT_TRUE(hum->isPlaying());
}

TEST_F(Audio, AMutedSourceOrOneBeyondItsLinearReachIsSilent) {
  if (!OpenDevice()) GTEST_SKIP() << skipWhy_;
  AudioSource* s = Source("beep", {0, 0, 30}, true);
  s->minDistance = 0;
  s->maxDistance = 25;
  s->Play();
  // The inverse gain stops falling at 25 m, at 0.004. A tone of RMS 14142 then comes to about 57
  // before panning, still above kSilent.
  EXPECT_GT(Rms(Listen()), kSilent) << "inverse: still heard at 30 m";
  s->rolloff = AudioRolloff::Linear;
  s->Play();
  EXPECT_LT(Rms(Listen()), kSilent) << "linear: nothing beyond 25 m";
  s->transform()->SetPosition({0, 0, 5});
  EXPECT_GT(Rms(Listen()), kSilent);
  s->mute = true;
  EXPECT_LT(Rms(Listen()), kSilent);
  EXPECT_TRUE(s->isPlaying());
  s->mute = false;
  EXPECT_GT(Rms(Listen()), kSilent);
}

}  // namespace
