// The texts loader: any bytes as the texts file give texts or a ContentError naming the file;
// a loaded file answers every lookup.
#include "platform/engine.h"
#include "platform/localization.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    dm::Prefs::OpenInMemory();
    return true;
  }();
  (void)ready;
  dm::Log::SetSink([](dm::Log::Level, std::string_view) {});
  dmfuzz::WriteContent("Texts/Localization.json", data, size);
  dm::Localization::Unload();
  try {
    dm::Localization::Load();
    for (const std::string& lang : dm::Localization::Languages()) {
      dm::Localization::SetLanguage(lang);
      dm::Localization::Get("save_unreadable");
      dm::Localization::Get("");
    }
    dm::Localization::NextLanguage();
    dm::Localization::CurrentLanguage();
  } catch (const dm::ContentError&) {
  }
  return 0;
}
