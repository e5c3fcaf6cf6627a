/*
 * Reads bounded numbers and colours out of a JSON object and refuses keys that the caller has not
 * listed. Every refusal goes through DataReader::Fail with the key at fault. The steps after a
 * Fail count on it not returning: they index the JSON or write to a fixed array without testing
 * again.
 */
#include "content/data_fields.h"

#include <algorithm>
#include <string>

namespace content {

namespace {
void Check(const dm::DataReader& r, std::initializer_list<std::string_view> a,
           std::initializer_list<std::string_view> b) {
  // Has to come first, since the loop below reads key and value pairs, which only an object has.
  if (!r.json().is_object()) r.Fail("", "must be an object");
  for (const auto& [key, value] : r.json().items()) {
    if (key == "note" || std::find(a.begin(), a.end(), key) != a.end() ||
        std::find(b.begin(), b.end(), key) != b.end())
      continue;
    // The list of known names is put together only once a key has been refused, with both lists
    // joined by commas.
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
  // Written as a negated comparison so that NaN is refused too, because NaN > 0 is false.
  if (!(v > 0)) r.Fail(key, "must be more than 0");
  return v;
}
// The bound applies only to a value that is present; the default is returned unchecked and may lie
// outside it.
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

namespace {
// The colour in `value`; a bad one fails as field `key` of r.
dm::Color ColorOf(const dm::DataReader& r, const std::string& key, const nlohmann::json& value) {
  const char* what = "must be [red, green, blue] or [red, green, blue, alpha], each from 0 to 1";
  // The upper limit of 4 also keeps the index inside c below.
  if (!value.is_array() || value.size() < 3 || value.size() > 4) r.Fail(key, what);
  // Alpha starts at 1, so a colour given as three numbers is opaque.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_number()) r.Fail(key, what);
    // Checked as a double before narrowing: 1.00000001 is refused here, whereas as a float it
    // would round to 1 and pass.
    double d = value[i].get<double>();
    if (!(d >= 0 && d <= 1)) r.Fail(key, what);
    c[i] = static_cast<float>(d);
  }
  return {c[0], c[1], c[2], c[3]};
}
}  // namespace

dm::Color ReadColor(const dm::DataReader& r, const std::string& key) {
  // Tested before indexing, because operator[] on a const JSON object requires the key to exist.
  if (!r.Has(key)) r.Fail(key, "is missing");
  return ColorOf(r, key, r.json()[key]);
}

std::vector<dm::Color> ReadColors(const dm::DataReader& r, const std::string& key) {
  if (!r.Has(key)) r.Fail(key, "is missing");
  const nlohmann::json& list = r.json()[key];
  if (!list.is_array() || list.empty()) r.Fail(key, "must be a list of at least one colour");
  std::vector<dm::Color> out;
  // An error names the entry as well as the list, for example "key[2]" for the third colour.
  for (size_t i = 0; i < list.size(); ++i)
    out.push_back(ColorOf(r, key + "[" + std::to_string(i) + "]", list[i]));
  return out;
}

}  // namespace content
