// Device facts: real values unless a setting says otherwise.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine.h"

namespace dm {

namespace Device {
// The device.id setting is returned as it stands. Without it, the first file that opens and has a
// non-empty first line decides.
std::string uniqueIdentifier() {
  if (auto v = Settings::Get("device.id")) return *v;
  for (const char* p : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream f(p);
    std::string id;
    if (f && std::getline(f, id) && !id.empty()) return id;
  }
  return "00000000000000000000000000000000";
}

// Lower-cases the text and looks it up whole. If that fails, it cuts at the first locale separator
// and calls itself on the front part. "ru_RU.UTF-8" becomes "ru_ru.utf-8", then "ru", which is
// Russian. The recursion is one level deep, since the front part holds no separator.
SystemLanguage ParseLanguage(std::string_view text) {
  std::string t;
  // The inner cast matters: tolower is undefined for negative values, which a plain char may hold
  // for non-ASCII bytes.
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Keys must be lower case, because the text they are compared with has been lowered.
  static const std::pair<const char*, SystemLanguage> table[] = {
      {"en", SystemLanguage::English},    {"english", SystemLanguage::English},
      {"ru", SystemLanguage::Russian},    {"russian", SystemLanguage::Russian},
      {"uk", SystemLanguage::Ukrainian},  {"ukrainian", SystemLanguage::Ukrainian},
      {"be", SystemLanguage::Belarusian}, {"belarusian", SystemLanguage::Belarusian},
      {"de", SystemLanguage::German},     {"german", SystemLanguage::German},
      {"fr", SystemLanguage::French},     {"french", SystemLanguage::French},
      {"es", SystemLanguage::Spanish},    {"spanish", SystemLanguage::Spanish},
      {"it", SystemLanguage::Italian},    {"italian", SystemLanguage::Italian},
      {"pt", SystemLanguage::Portuguese}, {"portuguese", SystemLanguage::Portuguese},
      {"tr", SystemLanguage::Turkish},    {"turkish", SystemLanguage::Turkish},
      {"pl", SystemLanguage::Polish},     {"polish", SystemLanguage::Polish},
      {"zh", SystemLanguage::Chinese},    {"chinese", SystemLanguage::Chinese},
      {"ja", SystemLanguage::Japanese},   {"japanese", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},     {"korean", SystemLanguage::Korean},
  };
  for (auto& [name, lang] : table)
    if (t == name) return lang;
  // A locale: the part before '_', '.', '@' or '-'.
  auto cut = t.find_first_of("_.@-");
  // Text that begins with a separator, such as "_en", has no front part and ends up as Unknown.
  if (cut != std::string::npos && cut > 0) return ParseLanguage(t.substr(0, cut));
  return SystemLanguage::Unknown;
}

// The inverse of ParseLanguage: each name returned here, once lowered, parses back to the same
// value. A new language needs an entry in both.
std::string LanguageName(SystemLanguage l) {
  switch (l) {
    case SystemLanguage::English:
      return "English";
    case SystemLanguage::Russian:
      return "Russian";
    case SystemLanguage::Ukrainian:
      return "Ukrainian";
    case SystemLanguage::Belarusian:
      return "Belarusian";
    case SystemLanguage::German:
      return "German";
    case SystemLanguage::French:
      return "French";
    case SystemLanguage::Spanish:
      return "Spanish";
    case SystemLanguage::Italian:
      return "Italian";
    case SystemLanguage::Portuguese:
      return "Portuguese";
    case SystemLanguage::Turkish:
      return "Turkish";
    case SystemLanguage::Polish:
      return "Polish";
    case SystemLanguage::Chinese:
      return "Chinese";
    case SystemLanguage::Japanese:
      return "Japanese";
    case SystemLanguage::Korean:
      return "Korean";
    default:
      return "Unknown";
  }
}

// The setting wins, then the locale variables in their POSIX order of precedence. The first usable
// one decides, even if ParseLanguage makes Unknown of it.
SystemLanguage systemLanguage() {
  if (auto v = Settings::Get("device.language")) return ParseLanguage(*v);
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An exact "C" or "POSIX" names no language, so the next variable is tried.
    if (v && *v && std::string_view(v) != "C" && std::string_view(v) != "POSIX")
      return ParseLanguage(v);
  }
  return SystemLanguage::English;
}

// The result is in megabytes, and 0 means that the size could not be read.
int systemMemorySize() {
  if (Settings::Get("device.memory_mb")) return Settings::GetInt("device.memory_mb", 0);
  std::ifstream f("/proc/meminfo");
  std::string key;
  long kb = 0;
  std::string unit;
  // Each pass reads a label, a number and a unit. "MemTotal: 8388608 kB" gives 8388608 / 1024 =
  // 8192.
  while (f >> key >> kb >> unit)
    if (key == "MemTotal:") return static_cast<int>(kb / 1024);
  return 0;
}

NetworkReachability internetReachability() {
  // Once the setting exists the routes are not looked at, and a value not listed here counts as
  // not reachable.
  if (auto v = Settings::Get("device.internet")) {
    if (*v == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (*v == "lan" || *v == "1" || *v == "yes")
      return NetworkReachability::ReachableViaLocalAreaNetwork;
    return NetworkReachability::NotReachable;
  }
  // A default route is the best a desktop can say without sending anything.
  std::ifstream f("/proc/net/route");
  std::string line;
  // The first line holds the column titles, so it is dropped.
  std::getline(f, line);
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string iface, dest;
    if (in >> iface >> dest && dest == "00000000" && iface != "lo")
      return NetworkReachability::ReachableViaLocalAreaNetwork;
  }
  return NetworkReachability::NotReachable;
}
}  // namespace Device

}  // namespace dm
