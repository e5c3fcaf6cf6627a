// Settings: key/value pairs from the command line and tests, read as typed values.
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "platform/engine.h"

namespace dm {

namespace {
// The map is built on the first call, so code that runs during static initialisation can already
// use it.
std::map<std::string, std::string>& SettingsMap() {
  static std::map<std::string, std::string> m;
  return m;
}
}  // namespace

namespace Settings {
void Set(const std::string& k, const std::string& v) {
  SettingsMap()[k] = v;
}
void Unset(const std::string& k) {
  SettingsMap().erase(k);
}
void Clear() {
  SettingsMap().clear();
}
// Gives a copy, so the result stays valid after a later Set or Clear. A key set to an empty text
// is still found, unlike an absent one.
std::optional<std::string> Get(const std::string& k) {
  auto it = SettingsMap().find(k);
  if (it == SettingsMap().end()) return std::nullopt;
  return it->second;
}
std::string GetString(const std::string& k, const std::string& def) {
  auto v = Get(k);
  return v ? *v : def;
}
int GetInt(const std::string& k, int def) {
  auto v = Get(k);
  if (!v) return def;
  try {
    size_t used = 0;
    int r = std::stoi(*v, &used);
    // stoi stops at the first character it can't use: "12abc" gives 12 with used at 2 of 5, and is
    // refused here. Empty or out-of-range text throws instead, and both ways end in the alert and
    // the default.
    if (used == v->size()) return r;
  } catch (...) {
  }
  Log::Alert("setting '" + k + "' is not a whole number: '" + *v + "'");
  return def;
}
float GetFloat(const std::string& k, float def) {
  auto v = Get(k);
  if (!v) return def;
  try {
    size_t used = 0;
    float r = std::stof(*v, &used);
    // stof also accepts "inf" and "nan", which the finite check keeps from callers.
    if (used == v->size() && std::isfinite(r)) return r;
  } catch (...) {
  }
  Log::Alert("setting '" + k + "' is not a number: '" + *v + "'");
  return def;
}
bool GetBool(const std::string& k, bool def) {
  auto v = Get(k);
  if (!v) return def;
  if (*v == "1" || *v == "true" || *v == "yes" || *v == "on") return true;
  if (*v == "0" || *v == "false" || *v == "no" || *v == "off") return false;
  Log::Alert("setting '" + k + "' is not a yes/no value: '" + *v + "'");
  return def;
}
bool ParseAssignment(const std::string& kv) {
  auto eq = kv.find('=');
  // The first '=' splits, so "a=b=c" stores "b=c" under "a" and "a=" stores an empty text. "a" and
  // "=b" store nothing.
  if (eq == std::string::npos || eq == 0) return false;
  Set(kv.substr(0, eq), kv.substr(eq + 1));
  return true;
}
}  // namespace Settings

}  // namespace dm
