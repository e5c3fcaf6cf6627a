// The typed preference decoding: any stored text reads as an array or as nothing, and an array
// it reads is written again as a text that reads back the same.
#include <cstdlib>
#include <string>

#include "platform/engine.h"
#include "platform/typed_prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    dm::Prefs::OpenInMemory();
    return true;
  }();
  (void)ready;
  dm::Log::SetSink([](dm::Log::Level, std::string_view) {});
  std::string text(reinterpret_cast<const char*>(data), size);
  namespace tp = dm::TypedPrefs;
  if (auto strings = tp::DecodeStringArray(text)) {
    auto again = tp::EncodeStringArray(*strings);
    if (!again || tp::DecodeStringArray(*again) != strings) std::abort();
  }
  if (auto ints = tp::DecodeIntArray(text)) {
    if (tp::DecodeIntArray(tp::EncodeIntArray(*ints)) != ints) std::abort();
  }
  if (auto bytes = tp::Base64Decode(text)) {
    if (tp::Base64Decode(tp::Base64Encode(*bytes)) != bytes) std::abort();
  }
  tp::Utf16Length(text);
  // Through the store, as the game reads a preference another program may have written.
  dm::Prefs::SetString("fuzzed", text);
  tp::GetStringArray("fuzzed");
  tp::GetIntArray("fuzzed");
  tp::GetBool("fuzzed");
  return 0;
}
