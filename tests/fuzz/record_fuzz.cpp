// The player record's decoder: whatever the stored bytes, it reads a record or says why not,
// and a record it reads is stored again as the same bytes it reads back.
#include <cstdlib>
#include <string>

#include "state/SavedValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto record = SavedValues::Deserialize(bytes, &why);
  if (!record) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::string again = record->Serialize();
  std::string why2;
  auto back = SavedValues::Deserialize(again, &why2);
  if (!back || back->Serialize() != again) std::abort();
  return 0;
}
