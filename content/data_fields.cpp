#include "content/data_fields.h"

#include <algorithm>
#include <string>

namespace content {

namespace {
void Check(const dm::DataReader& r, std::initializer_list<std::string_view> a,
           std::initializer_list<std::string_view> b) {
  if (!r.json().is_object()) r.Fail("", "must be an object");
  for (const auto& [key, value] : r.json().items()) {
    if (key == "note" || std::find(a.begin(), a.end(), key) != a.end() ||
        std::find(b.begin(), b.end(), key) != b.end())
      continue;
    std::string known;
    for (auto list : {a, b})
      for (std::string_view k : list) known += (known.empty() ? "" : ", ") + std::string(k);
    r.Fail(key, "is not a field here (known: " + known + ")");
  }
}
}  // namespace

void CheckFields(const dm::DataReader& r, std::initializer_list<std::string_view> known) {
  Check(r, known, {});
}
void CheckFields(const dm::DataReader& r, std::initializer_list<std::string_view> known,
                 std::initializer_list<std::string_view> more) {
  Check(r, known, more);
}

float Positive(const dm::DataReader& r, const std::string& key) {
  float v = r.Float(key);
  if (!(v > 0)) r.Fail(key, "must be more than 0");
  return v;
}
float Positive(const dm::DataReader& r, const std::string& key, float def) {
  return r.Has(key) ? Positive(r, key) : def;
}
float NotNegative(const dm::DataReader& r, const std::string& key) {
  float v = r.Float(key);
  if (v < 0) r.Fail(key, "must be 0 or more");
  return v;
}
float NotNegative(const dm::DataReader& r, const std::string& key, float def) {
  return r.Has(key) ? NotNegative(r, key) : def;
}

}  // namespace content
