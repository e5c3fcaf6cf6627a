// The content loader: any bytes as a catalogue file give a catalogue or a ContentError naming
// the file, through every catalogue reader the game has; nothing else escapes, nothing crashes.
#include "platform/data.h"
#include "platform/engine.h"
#include "state/CarInfo.h"
#include "state/CustomizeData.h"
#include "state/GameSettings.h"
#include "state/ModesData.h"
#include "state/ProfileData.h"
#include "state/SceneData.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
template <class T>
void Read(const dm::DataReader& r) {
  try {
    T::FromData(r);
  } catch (const dm::ContentError&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dm::Log::SetSink([](dm::Log::Level, std::string_view) {});
  dmfuzz::WriteContent("Infos/Fuzzed.json", data, size);
  try {
    dm::DataReader r = dm::DataReader::FromResource("Infos/Fuzzed");
    Read<ModesData>(r);
    Read<SceneData>(r);
    Read<ProfileData>(r);
    Read<GameSettings>(r);
    Read<CustomizeData>(r);
    Read<Quorvel::CarInfo>(r);
  } catch (const dm::ContentError&) {
  }
  return 0;
}
