// WAV files: RIFF with a 16-bit PCM "fmt " chunk and a "data" chunk.
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "platform/audio.h"

namespace dm {

// Every 20 dB is a factor of ten in amplitude: 0 dB gives 1, -20 dB gives 0.1, and positive values
// amplify. NaN and either infinity count as silence, so the result stays usable as a gain.
float DecibelsToGain(float db) {
  if (!std::isfinite(db) || db <= -80) return 0;
  return std::pow(10.0f, db / 20.0f);
}

namespace Wav {

namespace {
void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Each byte is widened to unsigned before its shift, as a top byte of 0x80 or more shifted by 24
// would not fit a signed int. The caller checks that four bytes are there.
uint32_t Get32(const unsigned char* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Get16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

// Writes a 44-byte header and then the samples, byte by byte, so the host's byte order does not
// matter. The RIFF size leaves out its own first 8 bytes, hence 36 + data: 100 mono samples give
// data 200, RIFF size 236 and a file of 244 bytes.
std::string Encode(const AudioClip& c) {
  std::string out = "RIFF";
  uint32_t data = static_cast<uint32_t>(c.samples.size() * 2);
  Put32(out, 36 + data);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(c.channels));
  Put32(out, static_cast<uint32_t>(c.sampleRate));
  Put32(out, static_cast<uint32_t>(c.sampleRate * c.channels * 2));
  Put16(out, static_cast<uint16_t>(c.channels * 2));
  Put16(out, 16);
  out += "data";
  Put32(out, data);
  for (int16_t s : c.samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

// Walks the chunks and returns at the first "data" chunk; what follows it is not read. *error is
// written only on failure.
std::optional<AudioClip> Decode(std::string_view bytes, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<AudioClip> {
    if (error) *error = why;
    return std::nullopt;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return fail("not a WAV file");
  AudioClip clip;
  bool fmt = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t len = Get32(p + at + 4);
    // The loop condition guarantees at + 8 <= size, so the subtraction can't wrap, and a huge len
    // can't overflow a sum. Past this check the whole chunk body is in bounds.
    if (len > bytes.size() - at - 8) return fail("the WAV file is cut short");
    std::string_view id = bytes.substr(at, 4);
    if (id == "fmt ") {
      if (len < 16) return fail("bad WAV format chunk");
      if (Get16(p + at + 8) != 1 || Get16(p + at + 22) != 16)
        return fail("only 16-bit PCM WAV files are read");
      clip.channels = Get16(p + at + 10);
      clip.sampleRate = static_cast<int>(Get32(p + at + 12));
      if (clip.channels < 1 || clip.channels > 2 || clip.sampleRate < 1000 ||
          clip.sampleRate > 192000)
        return fail("bad WAV channels or rate");
      fmt = true;
    } else if (id == "data") {
      if (!fmt) return fail("WAV data before its format");
      // An odd last byte is dropped: len 5 gives 2 samples.
      clip.samples.resize(len / 2);
      for (size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<int16_t>(Get16(p + at + 8 + 2 * i));
      return clip;
    }
    // Chunks start on even offsets, so an odd length has a pad byte: len 5 moves on by 14.
    at += 8 + len + (len & 1);
  }
  return fail("the WAV file has no sound data");
}

}  // namespace Wav

namespace AudioClips {

namespace {
// Failures are remembered as well as clips, so a bad name costs one file access and one warning. A
// file added later is found only after the cache is emptied.
struct Cache {
  std::map<std::string, std::shared_ptr<const AudioClip>> clips;
  std::set<std::string> missing;
};
Cache& C() {
  static Cache c;
  return c;
}
// A new engine may read another content folder: it starts with no clips.
const EngineReset kReset([] { C() = Cache{}; });
}  // namespace

std::shared_ptr<const AudioClip> Load(const std::string& name) {
  Cache& c = C();
  if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
  if (c.missing.count(name)) return nullptr;
  // Clip names are the content's own words; a name that could leave the folder is no clip.
  bool safe = !name.empty() && name.find("..") == std::string::npos &&
              name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
  // Built for a rejected name too, but only for the warning: the file is opened in the safe branch
  // alone.
  std::string path = Resources::ContentRoot() + "/Sounds/" + name + ".wav";
  std::string why = "no such file";
  if (safe) {
    std::ifstream f(path, std::ios::binary);
    if (f) {
      std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      if (auto clip = Wav::Decode(bytes, &why)) {
        auto shared = std::make_shared<const AudioClip>(std::move(*clip));
        c.clips[name] = shared;
        return shared;
      }
    }
  } else {
    why = "not a clip name";
  }
  c.missing.insert(name);
  Log::Warning("sound: clip '" + name + "' is not played (" + path + ": " + why + ")");
  return nullptr;
}

// Clips that callers still hold live on through their shared_ptr, and the buffers a device has
// already filled from them stay as they are.
void Clear() {
  C() = Cache{};
}

}  // namespace AudioClips

}  // namespace dm
