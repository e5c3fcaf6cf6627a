// dentmoor-make-sounds: writes the game's sound clips (content/Sounds/*.wav) from small
// synthesisers, so the game has its interface sounds, engines, crashes and music loops
// without recordings. Run it again after changing a recipe; the output is the same each time.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace {

constexpr double kTau = 6.283185307179586;

// A linear congruential generator whose 32-bit state wraps on overflow. The same seed gives the
// same sequence, which keeps the written files identical from run to run.
struct Noise {
  uint32_t s = 12345;
  double operator()() {
    s = s * 1664525u + 1013904223u;
    // Drops the low 8 bits, the least random ones in such a generator, and maps the remaining 24
    // onto -1 up to just under 1.
    return (s >> 8) / double(1 << 24) * 2 - 1;
  }
};

// Calls f once per sample in rising time order, which the recipes that draw from a Noise depend
// on. A clip of 0.18 s at 22050 Hz gets 3969 samples; zero seconds gives an empty clip.
dm::AudioClip Make(double seconds, int rate, const std::function<double(double)>& f) {
  dm::AudioClip c;
  c.sampleRate = rate;
  size_t n = static_cast<size_t>(std::llround(seconds * rate));
  for (size_t i = 0; i < n; ++i) {
    // Recipes may sum past full scale. Clamping first keeps the scaled value within ±30000, inside
    // the int16_t range.
    double v = std::clamp(f(double(i) / rate), -1.0, 1.0);
    c.samples.push_back(static_cast<int16_t>(std::lround(v * 30000)));
  }
  return c;
}

// The phase is f * t, so with an f that changes over time the pitch heard is the slope of that
// product, not f itself.
double Tone(double f, double t) {
  return std::sin(kTau * f * t);
}
// A short note with a soft attack and an exponential tail.
double Note(double f, double t, double start, double len) {
  // Time is counted from the note's own start, so notes can be added together freely: each is
  // silent outside its span. len must be above zero, as the envelope divides by it.
  double u = t - start;
  if (u < 0 || u > len) return 0;
  // Rises linearly over the first 5 ms to avoid a click, then decays to about 0.018 (e^-4) by the
  // end, whatever the length.
  double env = std::min(1.0, u / 0.005) * std::exp(-4 * u / len);
  return env * (Tone(f, u) * 0.8 + Tone(2 * f, u) * 0.2);
}
// Equal temperament around note 69 at 440 Hz: 12 steps double the frequency, so 81 gives 880 and
// 57 gives 220.
double Midi(int n) {
  return 440.0 * std::pow(2.0, (n - 69) / 12.0);
}

// A loop of `bars` bars of four beats: bass on each beat, chord arpeggio in eighths.
dm::AudioClip Music(int rate, double bpm, const std::vector<std::vector<int>>& chords,
                    uint32_t seed) {
  // Each chord lasts one bar. At 96 bpm a beat is 0.625 s, so four chords make a 10 s loop. Every
  // chord needs at least one note.
  double beat = 60.0 / bpm;
  double len = beat * 4 * chords.size();
  Noise noise{seed};
  std::vector<double> hat(static_cast<size_t>(len * rate) + 1);
  for (auto& h : hat) h = noise();
  // Capturing the locals by reference is fine because Make has finished calling the lambda before
  // it returns.
  return Make(len, rate, [&](double t) {
    size_t bar = static_cast<size_t>(t / (beat * 4)) % chords.size();
    const auto& ch = chords[bar];
    double inBeat = std::fmod(t, beat), inEighth = std::fmod(t, beat / 2);
    // Runs from 0 to 7 within the bar, so a four-note chord is climbed twice.
    int eighth = static_cast<int>(std::fmod(t, beat * 4) / (beat / 2));
    // The envelope restarts on each beat while the tone runs on t, so its phase carries on from
    // beat to beat within a bar.
    double bass = std::exp(-3 * inBeat / beat) * Tone(Midi(ch[0] - 12), t) * 0.45;
    double arp = Note(Midi(ch[eighth % ch.size()] + 12), inEighth, 0, beat / 2) * 0.25;
    // Runs on inBeat, so every kick starts at phase zero and sounds the same.
    double kick = inBeat < 0.12 ? std::exp(-30 * inBeat) *
                                      Tone(55 + 60 * std::exp(-40 * inBeat), inBeat) * 0.5
                                : 0;
    double hh = inEighth < 0.03
                    ? hat[static_cast<size_t>(t * rate) % hat.size()] * 0.08 * (1 - inEighth / 0.03)
                    : 0;
    // The weights add up to 1.28 at most, so coinciding peaks rely on the clamp in Make.
    return bass + arp + kick + hh;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::puts(
        "usage: dentmoor-make-sounds [FOLDER]\n\nWrites the game's sound clips as WAV "
        "files into FOLDER (default: content/Sounds beside the program, which the build links "
        "to the source tree's content).");
    return 0;
  }
  std::string dir;
  if (argc > 1) {
    dir = argv[1];
  } else {
    // With the error code, a failed lookup doesn't throw; the folder is then taken relative to the
    // working directory.
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    dir = ((ec ? std::filesystem::path(".") : exe.parent_path()) / "content" / "Sounds").string();
  }
  // Half the rate is enough for the music: its highest partial, the octave of note 84, is about
  // 2093 Hz, well below the 5512 Hz limit.
  const int ui = 22050, music = 11025;
  // Shared by the photo, crash and explosion clips, which draw from it in list order. Reordering
  // them or changing a length alters the noise in the later ones.
  Noise noise;
  struct Clip {
    const char* name;
    dm::AudioClip clip;
  };
  std::vector<Clip> clips = {
      {"UI_click",
       Make(0.05, ui, [](double t) { return Tone(2000, t) * std::exp(-80 * t) * 0.6; })},
      {"UI_countdown_short", Make(0.18, ui, [](double t) { return Note(880, t, 0, 0.18) * 0.7; })},
      {"UI_countdown_long", Make(0.6, ui, [](double t) { return Note(1320, t, 0, 0.6) * 0.7; })},
      {"UI_repair", Make(0.45, ui,
                         [](double t) {
                           // A rising sweep: the phase is 300t² + 1333t³, so the pitch climbs from
                           // 0 to about 1080 Hz at 0.45 s.
                           return Tone(300 * t + 600 * t * t / 0.45, t) * std::exp(-2 * t) * 0.5;
                         })},
      {"UI_finish", Make(0.9, ui,
                         [](double t) {
                           // Four staggered notes; the last starts at 0.36 and lasts 0.54, ending
                           // exactly with the 0.9 s clip.
                           return (Note(Midi(72), t, 0, 0.5) + Note(Midi(76), t, 0.12, 0.5) +
                                   Note(Midi(79), t, 0.24, 0.5) + Note(Midi(84), t, 0.36, 0.54)) *
                                  0.4;
                         })},
      {"UI_lose", Make(0.8, ui,
                       [](double t) {
                         return (Note(Midi(67), t, 0, 0.4) + Note(Midi(63), t, 0.2, 0.6)) * 0.45;
                       })},
      {"UI_counting",
       Make(0.06, ui, [](double t) { return Tone(1200, t) * std::exp(-60 * t) * 0.5; })},
      {"UI_levelup", Make(0.7, ui,
                          [](double t) {
                            return (Note(Midi(76), t, 0, 0.3) + Note(Midi(81), t, 0.08, 0.3) +
                                    Note(Midi(88), t, 0.16, 0.5)) *
                                   0.4;
                          })},
      {"UI_photo", Make(0.15, ui,
                        [&](double t) {
                          return noise() * std::exp(-35 * t) * 0.6 +
                                 Tone(3000, t) * std::exp(-120 * t) * 0.3;
                        })},
      {"UI_error", Make(0.25, ui,
                        [](double t) {
                          // The sign of the sine makes a square wave, and the last 25 ms fade to
                          // zero to avoid a click.
                          return (Tone(200, t) > 0 ? 0.3 : -0.3) * std::min(1.0, (0.25 - t) * 40);
                        })},
      {"UI_shop_success_purchase",
       Make(0.35, ui,
            [](double t) {
              return (Note(Midi(79), t, 0, 0.2) + Note(Midi(86), t, 0.1, 0.25)) * 0.45;
            })},
      {"UI_complete_notif",
       Make(0.6, ui,
            [](double t) {
              return (Note(Midi(84), t, 0, 0.6) + Note(Midi(91), t, 0.05, 0.55) * 0.5) * 0.4;
            })},
      // An engine: 60 Hz firing with its harmonics, exactly 60 cycles so it loops clean.
      {"car_engine", Make(1.0, ui,
                          [](double t) {
                            // Swings between 0.2 and 1 at 30 Hz. Like the tones, it completes
                            // whole cycles in 1 s, which a new length or frequency must preserve.
                            double firing = 0.6 + 0.4 * std::sin(kTau * 30 * t);
                            return firing * (Tone(60, t) * 0.45 + Tone(120, t) * 0.3 +
                                             Tone(180, t) * 0.15 + Tone(240, t) * 0.08);
                          })},
      {"car_crash", Make(0.7, ui,
                         [&](double t) {
                           double thump = Tone(50 + 80 * std::exp(-20 * t), t) * std::exp(-8 * t);
                           return (noise() * std::exp(-6 * t) * 0.7 + thump * 0.6);
                         })},
      // A wreck going up: a deep boom under a long rumble of debris.
      {"car_explosion", Make(2.4, ui,
                             [&](double t) {
                               double boom =
                                   Tone(35 + 60 * std::exp(-6 * t), t) * std::exp(-2.5 * t);
                               // Two decays: a sharp burst that soon drops towards a fifth, and a
                               // slower fade over the whole clip.
                               double rumble =
                                   noise() * (0.2 + 0.8 * std::exp(-10 * t)) * std::exp(-1.8 * t);
                               return boom * 0.7 + rumble * 0.6;
                             })},
      {"menu_theme_1",
       Music(music, 96, {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}},
             7)},
      {"menu_theme_2",
       Music(music, 84, {{57, 60, 64, 69}, {53, 57, 60, 65}, {60, 64, 67, 72}, {55, 59, 62, 67}},
             9)},
      {"game_track_1",
       Music(music, 132, {{52, 55, 59, 64}, {48, 52, 55, 60}, {50, 53, 57, 62}, {47, 50, 54, 59}},
             11)},
      {"game_track_2",
       Music(music, 140, {{50, 53, 57, 62}, {46, 50, 53, 58}, {48, 52, 55, 60}, {45, 49, 52, 57}},
             13)},
      {"game_track_3",
       Music(music, 124, {{55, 59, 62, 67}, {52, 55, 59, 64}, {48, 52, 55, 60}, {50, 54, 57, 62}},
             17)},
  };
  for (const Clip& c : clips) {
    std::string path = dir + "/" + c.name + ".wav";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    std::string bytes = dm::Wav::Encode(c.clip);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open also ends up here, so a missing folder stops the run; files
    // written earlier stay.
    if (!f) {
      std::fprintf(stderr, "dentmoor-make-sounds: can't write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s (%.2f s)\n", path.c_str(), c.clip.length());
  }
  return 0;
}
