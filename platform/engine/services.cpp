/*
 * Services the game stands on: logging, settings, seeded random numbers, the wall clock, device
 * facts, the data folder, content files, and input and screen state. State sits in file-local
 * variables or function-local statics behind free functions. EngineReset callbacks put back what
 * belongs to one run, while settings, the log sink and the content root stay. Content goes from a
 * path through Resolve, LoadText and ParseJson into a DataReader, which reports bad data as a
 * ContentError naming file and field. Settings can override the device facts. Input needs EndFrame
 * once per frame, after the game has read the keys.
 */
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/data.h"
#include "platform/engine.h"

namespace fs = std::filesystem;

namespace dm {

// ------------------------------------------------------------------------------------------
// Log

namespace {
// Gates Info, Warning and Error; Alert goes out regardless.
bool g_logEnabled = true;
std::function<void(Log::Level, std::string_view)> g_logSink;

// A sink replaces stderr altogether: with one set, nothing is printed here.
void Emit(Log::Level l, std::string_view msg) {
  if (g_logSink) {
    g_logSink(l, msg);
    return;
  }
  const char* prefix = l == Log::Level::Info      ? ""
                       : l == Log::Level::Warning ? "warning: "
                                                  : "error: ";
  // A string_view need not end in a zero byte, so the length is passed along with the text.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(msg.size()), msg.data());
}
}  // namespace

namespace Log {
void SetEnabled(bool e) {
  g_logEnabled = e;
}
bool Enabled() {
  return g_logEnabled;
}
void Info(std::string_view m) {
  if (g_logEnabled) Emit(Level::Info, m);
}
void Warning(std::string_view m) {
  if (g_logEnabled) Emit(Level::Warning, m);
}
void Error(std::string_view m) {
  if (g_logEnabled) Emit(Level::Error, m);
}
// For messages that must be seen even with logging off, such as a bad setting or a refused link.
void Alert(std::string_view m) {
  Emit(Level::Alert, m);
}
void SetSink(std::function<void(Level, std::string_view)> s) {
  g_logSink = std::move(s);
}
}  // namespace Log

// ------------------------------------------------------------------------------------------
// Settings

namespace {
// Built on first use, so code that runs during static initialization can already read and write
// settings.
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
// Tells a key that was never set from one set to an empty text, which the callers with defaults
// rely on.
std::optional<std::string> Get(const std::string& k) {
  auto it = SettingsMap().find(k);
  if (it == SettingsMap().end()) return std::nullopt;
  return it->second;
}
std::string GetString(const std::string& k, const std::string& def) {
  auto v = Get(k);
  return v ? *v : def;
}
// An unset key gives the default quietly; a value that doesn't parse gives it with an alert.
int GetInt(const std::string& k, int def) {
  auto v = Get(k);
  if (!v) return def;
  try {
    size_t used = 0;
    int r = std::stoi(*v, &used);
    // The whole text must be used up: for "12abc" stoi returns 12 but uses 2 of 5 characters, so
    // it is refused. Text without a number and values past int throw, and end at the same alert.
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
    // stof also reads "inf" and "nan", which must not reach the game as numbers.
    if (used == v->size() && std::isfinite(r)) return r;
  } catch (...) {
  }
  Log::Alert("setting '" + k + "' is not a number: '" + *v + "'");
  return def;
}
// The words are matched in lower case only, so "True" raises the alert and gives the default.
bool GetBool(const std::string& k, bool def) {
  auto v = Get(k);
  if (!v) return def;
  if (*v == "1" || *v == "true" || *v == "yes" || *v == "on") return true;
  if (*v == "0" || *v == "false" || *v == "no" || *v == "off") return false;
  Log::Alert("setting '" + k + "' is not a yes/no value: '" + *v + "'");
  return def;
}
// Splits at the first '=', so "a=b=c" sets a to "b=c" and "a=" sets it to an empty text. No '=' or
// an empty key returns false and sets nothing.
bool ParseAssignment(const std::string& kv) {
  auto eq = kv.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  Set(kv.substr(0, eq), kv.substr(eq + 1));
  return true;
}
}  // namespace Settings

// ------------------------------------------------------------------------------------------
// Random: our own mapping on top of the generator, so a seed gives the same game everywhere.

namespace {
// The seed is the caller's (--seed, a test); where the sequence stands belongs to the run.
struct RandomState {
  // Kept beside the generator, which can't give its seed back, so a reset can start the sequence
  // over. Both defaults must be the same number, or the first run would differ from one after a
  // reset.
  uint64_t seed = 12345;
  std::mt19937_64 rng{12345};
};
RandomState& RandomSource() {
  static RandomState r;
  return r;
}
std::mt19937_64& Rng() {
  return RandomSource().rng;
}
// A new engine draws the same numbers as a fresh start with the same seed.
const EngineReset kRandomReset([] { Rng().seed(RandomSource().seed); });
// Keeps the top 53 of 64 bits, as many as a double holds exactly, and divides by 2^53. The result
// is at least 0 and always below 1.
double Unit53() {
  return static_cast<double>(Rng()() >> 11) * (1.0 / 9007199254740992.0);
}
}  // namespace

namespace Random {
// The seed is stored as well as applied, so a later engine reset replays this sequence and not the
// default one.
void InitState(uint64_t seed) {
  RandomSource().seed = seed;
  Rng().seed(seed);
}
int Range(int a, int b) {
  // An empty or reversed range returns a without drawing, so the sequence doesn't move on.
  if (b <= a) return a;
  // The upper end is left out: Range(3, 7) has span 4 and gives 3 to 6. Widening to 64 bits first
  // keeps b - a from overflowing when the bounds lie far apart.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(a + static_cast<int64_t>(Rng()() % span));
}
float Range(float a, float b) {
  // Inclusive of both ends: the unit draw covers [0, 1].
  double u = static_cast<double>(Rng()() >> 11) * (1.0 / 9007199254740991.0);
  // Reversed bounds work too: from 5 to 2 with u = 0.25 gives 4.25.
  return static_cast<float>(a + (b - a) * u);
}
float value() {
  return Range(0.0f, 1.0f);
}
// Draws points in the cube from -1 to 1 until one falls inside the sphere, which spreads them
// evenly. About 52% are kept, so the number of draws varies from call to call.
Vec3 insideUnitSphere() {
  for (;;) {
    // Braces fix the order of evaluation, so x, y and z take their draws in turn with every
    // compiler. Plain function arguments would not promise that, and a seed could then give
    // different games.
    Vec3 v{static_cast<float>(Unit53() * 2 - 1), static_cast<float>(Unit53() * 2 - 1),
           static_cast<float>(Unit53() * 2 - 1)};
    if (v.SqrLength() <= 1) return v;
  }
}
// The same method in the plane: two draws a try, with about 79% of the points kept.
Vec2 insideUnitCircle() {
  for (;;) {
    Vec2 v{static_cast<float>(Unit53() * 2 - 1), static_cast<float>(Unit53() * 2 - 1)};
    if (v.x * v.x + v.y * v.y <= 1) return v;
  }
}
}  // namespace Random

// ------------------------------------------------------------------------------------------
// Wall clock

namespace {
std::function<WallClock::TimePoint()> g_wallSource;
// Wins over the source below it in UtcNow; the system clock is read only when neither is set.
std::optional<WallClock::TimePoint> g_wallFixed;
// A clock a test or a run put in place goes with its engine: the next one reads the system's.
const EngineReset kWallClockReset([] {
  g_wallSource = nullptr;
  g_wallFixed.reset();
});
}  // namespace

namespace WallClock {
TimePoint UtcNow() {
  if (g_wallFixed) return *g_wallFixed;
  if (g_wallSource) return g_wallSource();
  return std::chrono::system_clock::now();
}
void Set(std::function<TimePoint()> s) {
  // A fixed time would hide the new source, so it is dropped. Passing an empty function returns to
  // the system clock.
  g_wallFixed.reset();
  g_wallSource = std::move(s);
}
// The source stays in place but isn't asked while a fixed time is set.
void SetFixed(TimePoint t) {
  g_wallFixed = t;
}
void Advance(std::chrono::seconds s) {
  // A running clock is frozen at its present reading first. From then on time moves only through
  // Advance, until Set or an engine reset.
  if (!g_wallFixed) g_wallFixed = UtcNow();
  *g_wallFixed += s;
}
// Written in UTC to whole seconds, in the same layout that Parse reads.
std::string Format(TimePoint t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}
// Reads the text as UTC and gives nothing for anything but a full, existing date and time.
std::optional<TimePoint> Parse(std::string_view text) {
  std::tm tm{};
  std::string s(text);
  std::istringstream in(s);
  in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
  if (in.fail()) return std::nullopt;
  in >> std::ws;
  // Spaces at the end are allowed, but other text after the seconds, such as a "Z", makes the
  // whole input invalid.
  if (!in.eof()) return std::nullopt;
  // timegm corrects the fields in place, so the fields as typed are kept to compare with.
  std::tm asWritten = tm;
  std::time_t tt = timegm(&tm);
  if (tt == static_cast<std::time_t>(-1)) return std::nullopt;
  // timegm rolls a day that does not exist ("02-31") over into the next month.
  if (tm.tm_mday != asWritten.tm_mday || tm.tm_mon != asWritten.tm_mon ||
      tm.tm_year != asWritten.tm_year)
    return std::nullopt;
  return std::chrono::system_clock::from_time_t(tt);
}
}  // namespace WallClock

// ------------------------------------------------------------------------------------------
// Device

namespace Device {
// The setting wins, then the first of the two files with a non-empty first line. The last resort
// is a fixed text, the same on every machine that gets that far.
std::string uniqueIdentifier() {
  if (auto v = Settings::Get("device.id")) return *v;
  for (const char* p : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream f(p);
    std::string id;
    if (f && std::getline(f, id) && !id.empty()) return id;
  }
  return "00000000000000000000000000000000";
}

// Takes a code, an English name or a locale, in any letter case. For "ru_RU.UTF-8" the table has
// no match, so the text is cut at '_' and "ru" is looked up.
SystemLanguage ParseLanguage(std::string_view text) {
  std::string t;
  // tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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
  // Recurses once at most, because the part before the first separator has none left.
  if (cut != std::string::npos && cut > 0) return ParseLanguage(t.substr(0, cut));
  return SystemLanguage::Unknown;
}

// Lowercased, each of these names is in ParseLanguage's table, so a name written out can be read
// back. A new language needs an entry in both places.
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

SystemLanguage systemLanguage() {
  if (auto v = Settings::Get("device.language")) return ParseLanguage(*v);
  // LC_ALL comes first because it overrides the others in POSIX. The first variable that names a
  // real locale decides, even if its language turns out to be unknown.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v && std::string_view(v) != "C" && std::string_view(v) != "POSIX")
      return ParseLanguage(v);
  }
  return SystemLanguage::English;
}

// In megabytes; 0 means the size could not be found.
int systemMemorySize() {
  if (Settings::Get("device.memory_mb")) return Settings::GetInt("device.memory_mb", 0);
  std::ifstream f("/proc/meminfo");
  std::string key;
  long kb = 0;
  std::string unit;
  // Each step reads one line such as "MemTotal: 16384000 kB", which gives 16000. The loop ends at
  // the first line that doesn't have these three fields.
  while (f >> key >> kb >> unit)
    if (key == "MemTotal:") return static_cast<int>(kb / 1024);
  return 0;
}

NetworkReachability internetReachability() {
  // A value that isn't listed here, "0" or an empty text included, counts as offline.
  if (auto v = Settings::Get("device.internet")) {
    if (*v == "carrier") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (*v == "lan" || *v == "1" || *v == "yes")
      return NetworkReachability::ReachableViaLocalAreaNetwork;
    return NetworkReachability::NotReachable;
  }
  // A default route is the best a desktop can say without sending anything.
  std::ifstream f("/proc/net/route");
  std::string line;
  // The first line holds the column titles.
  std::getline(f, line);
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string iface, dest;
    // A destination of all zeros marks the default route; the loopback interface leads nowhere
    // outside.
    if (in >> iface >> dest && dest == "00000000" && iface != "lo")
      return NetworkReachability::ReachableViaLocalAreaNetwork;
  }
  return NetworkReachability::NotReachable;
}
}  // namespace Device

// ------------------------------------------------------------------------------------------
// Application

namespace {
struct AppState {
  std::string root;
  std::string profile = "default";
  // Empty until Configure has run, which is how the path getters know to call it.
  std::string path;
  bool headless = false;
  std::vector<std::string> opened;
  std::string clipboard;
};
AppState& App() {
  static AppState a;
  return a;
}
// The data folder, profile and headless flag are the caller's; links and the clipboard are the
// run's.
const EngineReset kApplicationReset([] {
  App().opened.clear();
  App().clipboard.clear();
});
// A relative XDG_DATA_HOME is ignored, as the XDG rules ask. With neither variable usable, the
// folder is taken from the working directory.
std::string DefaultDataRoot() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
    return std::string(x) + "/dentmoor";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::string(h) + "/.local/share/dentmoor";
  return "./dentmoor-data";
}
bool ValidProfile(const std::string& p) {
  // A dot is an allowed character, so the two names that mean a folder itself or its parent are
  // ruled out by hand.
  if (p.empty() || p.size() > 64 || p == "." || p == "..") return false;
  return std::all_of(p.begin(), p.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
}
}  // namespace

namespace Application {
// Works out the paths and touches no disk; EnsureDataFolder creates the folder. An empty dataDir
// picks the default place.
void Configure(const std::string& dataDir, const std::string& profile) {
  auto& a = App();
  a.root = dataDir.empty() ? DefaultDataRoot() : dataDir;
  if (ValidProfile(profile)) {
    a.profile = profile;
  } else {
    // A profile name becomes a folder name: nothing that could walk out of the data folder.
    Log::Alert("profile name '" + profile +
               "' is not allowed (letters, digits, '-', '_', '.'); using 'default'");
    a.profile = "default";
  }
  a.path = (fs::path(a.root) / a.profile).string();
}
const std::string& dataRoot() {
  // Reading a path before any Configure call sets up the defaults. The reference points into the
  // shared state, so it shows the new value after a later Configure.
  if (App().path.empty()) Configure("", "default");
  return App().root;
}
const std::string& persistentDataPath() {
  if (App().path.empty()) Configure("", "default");
  return App().path;
}
// Creates missing parents too; a folder that already exists is no error.
bool EnsureDataFolder() {
  const std::string& p = persistentDataPath();
  std::error_code ec;
  fs::create_directories(p, ec);
  // An existing folder may still be read-only, which create_directories doesn't report, so write
  // access is asked for separately.
  if (ec || access(p.c_str(), W_OK) != 0) {
    Log::Alert("data folder '" + p + "' can't be written" + (ec ? ": " + ec.message() : ""));
    return false;
  }
  return true;
}
bool isHeadless() {
  return App().headless;
}
void SetHeadless(bool h) {
  App().headless = h;
}

// Returns true when the link was accepted, not when a browser opened: headless, without a display
// or with app.open_links off, it is only recorded in openedUrls.
bool OpenURL(const std::string& url) {
  // rfind from position 0 can match only at the very start, which makes it a prefix test.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    Log::Alert("refused to open a link that is not http(s): '" + url + "'");
    return false;
  }
  App().opened.push_back(url);
  const char* display = std::getenv("DISPLAY");
  bool launch = !App().headless && display && *display && Settings::GetBool("app.open_links", true);
  if (!launch) return true;
  // The link goes to the opener as one argument, never through a shell.
  pid_t pid = fork();
  if (pid == 0) {
    execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
    // Reached only if the opener could not be run. _exit ends the child without running the
    // parent's exit handlers or flushing its copied output buffers a second time.
    _exit(127);
  }
  if (pid < 0) {
    Log::Alert("could not start the link opener");
    return false;
  }
  // Reap the opener in the background so it leaves no zombie.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}
const std::vector<std::string>& openedUrls() {
  return App().opened;
}
void ClearOpenedUrls() {
  App().opened.clear();
}
}  // namespace Application

namespace Clipboard {
// Held in this process only; the desktop's own clipboard is neither read nor written.
void Set(const std::string& t) {
  App().clipboard = t;
}
std::string Get() {
  return App().clipboard;
}
}  // namespace Clipboard

// ------------------------------------------------------------------------------------------
// Resources

namespace {
std::string& ContentRootRef() {
  // A build can fix the folder through the macro; otherwise it is "content" under the working
  // directory.
  static std::string root =
#ifdef DENTMOOR_CONTENT_DIR
      DENTMOOR_CONTENT_DIR;
#else
      "content";
#endif
  return root;
}
bool SafeResourcePath(const std::string& p) {
  if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
  // Looks at whole path parts, so a file name that merely contains two dots is accepted.
  for (auto& part : fs::path(p))
    if (part == "..") return false;
  return true;
}

// Walks a text that failed to parse up to the fault, keeping the path of the field it is in.
class FieldFinder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Stays empty when the fault is outside any field, and then the message names the file alone.
  std::string field;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    // A new level starts at index 0 with no key, so an object that fails before its first key adds
    // nothing to the path.
    stack_.push_back({false, 0, {}, false});
    return true;
  }
  bool key(string_t& k) override {
    stack_.back().key = k;
    stack_.back().haveKey = true;
    return true;
  }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override {
    stack_.push_back({true, 0, {}, false});
    return true;
  }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
    // At this point the stack still holds every container open at the fault, so the path must be
    // taken now. Returning false ends the parse.
    field = Path();
    return false;
  }

 private:
  // One open container. Arrays use the index; objects use the key, and only while haveKey says its
  // value is still being read.
  struct Level {
    bool array;
    size_t index;
    std::string key;
    bool haveKey;
  };
  // The path of the value about to be read.
  std::string Path() const {
    std::string p;
    // From the outside in: a fault at the value of b in {"a":[1,{"b": gives "a", then "[1]", then
    // ".b", so "a[1].b".
    for (const Level& l : stack_) {
      if (l.array) {
        p += "[" + std::to_string(l.index) + "]";
      } else if (l.haveKey) {
        if (!p.empty()) p += ".";
        p += l.key;
      }
    }
    return p;
  }
  bool Value() {
    Next();
    return true;
  }
  bool Leave() {
    // A closed container is itself one value of its parent, so after the pop the parent moves on.
    stack_.pop_back();
    Next();
    return true;
  }
  // The value at the current place is read: an array moves on, an object waits for a key.
  void Next() {
    // Nothing is open once the top-level value has ended.
    if (stack_.empty()) return;
    if (stack_.back().array)
      ++stack_.back().index;
    else
      stack_.back().haveKey = false;
  }
  std::vector<Level> stack_;
};

// Parses the text a second time. That costs nothing in normal loading, since ParseJson comes here
// only after a failure.
std::string FieldOfJsonError(const std::string& text) {
  FieldFinder finder;
  try {
    nlohmann::json::sax_parse(text, &finder);
  } catch (const std::exception&) {
    // The finder only explains a fault already found; it never adds one.
  }
  return finder.field;
}

// The library's message without its "[json.exception.parse_error.101] " prefix.
std::string JsonErrorText(const nlohmann::json::exception& e) {
  std::string what = e.what();
  if (!what.empty() && what[0] == '[') {
    // Without the closing mark the message is passed on whole.
    auto close = what.find("] ");
    if (close != std::string::npos) return what.substr(close + 2);
  }
  return what;
}
}  // namespace

namespace Resources {
void SetContentRoot(const std::string& dir) {
  ContentRootRef() = dir;
}
const std::string& ContentRoot() {
  return ContentRootRef();
}

// Gives an empty text both for a refused path and for a file that isn't there; callers can't tell
// the two apart.
std::string Resolve(const std::string& path) {
  if (!SafeResourcePath(path)) return {};
  fs::path base = fs::path(ContentRoot()) / path;
  for (const char* ext : {".json", ".txt", ""}) {
    fs::path p = base;
    // The extension is added, not swapped: "map.v2" looks for "map.v2.json" first.
    p += ext;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

bool Exists(const std::string& path) {
  return !Resolve(path).empty();
}

std::string LoadText(const std::string& path) {
  std::string file = Resolve(path);
  if (file.empty())
    throw ContentError("content file '" + path + "' is missing (looked in " + ContentRoot() + ")");
  // Binary mode leaves line endings as they are in the file.
  std::ifstream f(file, std::ios::binary);
  if (!f) throw ContentError("content file '" + file + "' can't be read");
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

nlohmann::json LoadJson(const std::string& path) {
  std::string text = LoadText(path);
  // The resolved name goes along only for error messages, so they show the real file and its
  // extension.
  return ParseJson(text, Resolve(path));
}

// Every failure of the JSON library leaves as a ContentError, so callers have one type to handle.
// The file name is used for the message only and nothing is opened.
nlohmann::json ParseJson(const std::string& text, const std::string& file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // Syntax, bytes that are not UTF-8, a number beyond a double: all the file's fault.
    std::string field = FieldOfJsonError(text);
    throw ContentError("content file '" + file + "'" +
                       (field.empty() ? "" : ", field '" + field + "'") +
                       ": is not valid JSON: " + JsonErrorText(e));
  }
}

// An unsuitable or missing folder gives an empty list, not an error. The result is sorted because
// directory order differs between machines.
std::vector<std::string> ListFolder(const std::string& folder, bool recursive) {
  std::vector<std::string> out;
  if (!SafeResourcePath(folder)) return out;
  fs::path base = fs::path(ContentRoot()) / folder;
  std::error_code ec;
  if (!fs::is_directory(base, ec)) return out;
  auto add = [&](const fs::directory_entry& e) {
    if (!e.is_regular_file()) return;
    fs::path rel = fs::relative(e.path(), ContentRoot());
    rel.replace_extension();
    out.push_back(rel.generic_string());
  };
  if (recursive) {
    for (auto& e : fs::recursive_directory_iterator(base, ec)) add(e);
  } else {
    for (auto& e : fs::directory_iterator(base, ec)) add(e);
  }
  std::sort(out.begin(), out.end());
  // Needed when one name exists as both .json and .txt; the extension is already gone by now.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}
}  // namespace Resources

// ------------------------------------------------------------------------------------------
// DataReader

namespace {
// A whole JSON number that fits an int. Numbers past int64 come as unsigned: read as int64
// they would wrap round to small negative ones.
bool FitsInt(const nlohmann::json& v, int& out) {
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    // 2147483648, one past INT32_MAX, is refused here. The test comes before the cast, which would
    // change the value.
    if (u > static_cast<uint64_t>(INT32_MAX)) return false;
    out = static_cast<int>(u);
    return true;
  }
  auto i = v.get<int64_t>();
  if (i < INT32_MIN || i > INT32_MAX) return false;
  out = static_cast<int>(i);
  return true;
}
// A JSON number that a float holds (checked in double: a cast of one past the float range would
// be undefined, not infinity).
bool FitsFloat(const nlohmann::json& v, float& out) {
  double d = v.get<double>();
  // A false result leaves out untouched.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}
}  // namespace

// Keeps a pointer to the JSON, not a copy, so the caller's document must outlive a reader made
// this way.
DataReader::DataReader(const nlohmann::json& j, std::string file, std::string where)
    : j_(&j), file_(std::move(file)), where_(std::move(where)) {}

DataReader DataReader::FromResource(const std::string& path) {
  auto doc = std::make_shared<nlohmann::json>(Resources::LoadJson(path));
  DataReader r(*doc, Resources::Resolve(path));
  // The reader shares ownership of the document, and so do the readers made from it, so the
  // pointer stays valid after this function returns.
  r.doc_ = doc;
  if (!doc->is_object()) r.Fail("", "the top level must be an object");
  return r;
}

// Inside "units[2]" the key "hp" gives "units[2].hp". An empty key means the reader's own place.
std::string DataReader::FieldPath(const std::string& key) const {
  if (where_.empty()) return key;
  if (key.empty()) return where_;
  return where_ + "." + key;
}

// Always throws, which is why the getters that end in a call to it return nothing after it.
void DataReader::Fail(const std::string& key, const std::string& what) const {
  std::string field = FieldPath(key);
  throw ContentError("content file '" + file_ + "'" +
                     (field.empty() ? "" : ", field '" + field + "'") + ": " + what);
}

// A null counts as missing, so the getters with a default use the default for it.
bool DataReader::Has(const std::string& key) const {
  return j_->is_object() && j_->contains(key) && !(*j_)[key].is_null();
}

const nlohmann::json& DataReader::At(const std::string& key) const {
  // An element of a list may be a plain number or text; asking it for a key is reported against
  // the element itself.
  if (!j_->is_object()) Fail("", "expected an object");
  auto it = j_->find(key);
  if (it == j_->end() || it->is_null()) Fail(key, "is missing");
  return *it;
}

// Also takes a whole number written with a fraction: 3.0 gives 3, while 3.5 fails.
int DataReader::Int(const std::string& key) const {
  const auto& v = At(key);
  if (v.is_number_integer()) {
    int i = 0;
    if (!FitsInt(v, i)) Fail(key, "is out of range");
    return i;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The range is tested before the cast, because casting a double that doesn't fit an int is
    // undefined.
    if (d == std::floor(d) && d >= INT32_MIN && d <= INT32_MAX) return static_cast<int>(d);
  }
  Fail(key, "must be a whole number");
}
// The default covers a missing or null field only. A value of the wrong type still throws, here
// and in the other getters with a default.
int DataReader::Int(const std::string& key, int def) const {
  return Has(key) ? Int(key) : def;
}

float DataReader::Float(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_number()) Fail(key, "must be a number");
  if (!std::isfinite(v.get<double>())) Fail(key, "must be finite");
  float f = 0;
  // 1e39 is a fine double but past the largest float, about 3.4e38, and ends here.
  if (!FitsFloat(v, f)) Fail(key, "is out of range");
  return f;
}
float DataReader::Float(const std::string& key, float def) const {
  return Has(key) ? Float(key) : def;
}

bool DataReader::Bool(const std::string& key) const {
  const auto& v = At(key);
  if (v.is_boolean()) return v.get<bool>();
  // 0 and 1 are accepted as well; 2 or 1.0 is not.
  if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1))
    return v.get<int64_t>() == 1;
  Fail(key, "must be true or false");
}
bool DataReader::Bool(const std::string& key, bool def) const {
  return Has(key) ? Bool(key) : def;
}

std::string DataReader::String(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_string()) Fail(key, "must be a text");
  return v.get<std::string>();
}
std::string DataReader::String(const std::string& key, const std::string& def) const {
  return Has(key) ? String(key) : def;
}

Vec3 DataReader::Vector(const std::string& key) const {
  const auto& v = At(key);
  // The size is tested before the elements, so a short list never gets indexed past its end.
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    Fail(key, "must be [x, y, z]");
  Vec3 r;
  if (!FitsFloat(v[0], r.x) || !FitsFloat(v[1], r.y) || !FitsFloat(v[2], r.z))
    Fail(key, "must be finite");
  return r;
}
Vec3 DataReader::Vector(const std::string& key, Vec3 def) const {
  return Has(key) ? Vector(key) : def;
}

std::vector<int> DataReader::IntArray(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_array()) Fail(key, "must be a list of whole numbers");
  std::vector<int> out;
  for (size_t i = 0; i < v.size(); ++i) {
    // Stricter than Int: an element written as 3.0 is refused. The error names the element, as in
    // "costs[2]".
    if (!v[i].is_number_integer())
      Fail(key + "[" + std::to_string(i) + "]", "must be a whole number");
    int n = 0;
    if (!FitsInt(v[i], n)) Fail(key + "[" + std::to_string(i) + "]", "is out of range");
    out.push_back(n);
  }
  return out;
}

std::vector<float> DataReader::FloatArray(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_array()) Fail(key, "must be a list of numbers");
  std::vector<float> out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) Fail(key + "[" + std::to_string(i) + "]", "must be a number");
    float f = 0;
    // One bad element fails the whole list, so no caller gets a shortened one.
    if (!FitsFloat(v[i], f)) Fail(key + "[" + std::to_string(i) + "]", "is out of range");
    out.push_back(f);
  }
  return out;
}

// An empty list is valid and gives an empty result, as in the other list getters.
std::vector<std::string> DataReader::StringArray(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_array()) Fail(key, "must be a list of texts");
  std::vector<std::string> out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_string()) Fail(key + "[" + std::to_string(i) + "]", "must be a text");
    out.push_back(v[i].get<std::string>());
  }
  return out;
}

// The child carries the file name, its full path and a share of the document, so it can outlive
// this reader when the document is owned.
DataReader DataReader::Child(const std::string& key) const {
  const auto& v = At(key);
  if (!v.is_object()) Fail(key, "must be an object");
  DataReader r(v, file_, FieldPath(key));
  r.doc_ = doc_;
  return r;
}

// Calls f for the elements in file order, each with a reader placed at "key[i]". With optional
// set, a missing or null list is skipped, but a value that isn't a list still fails.
void DataReader::Each(const std::string& key, const std::function<void(DataReader&)>& f,
                      bool optional) const {
  if (optional && !Has(key)) return;
  const auto& v = At(key);
  if (!v.is_array()) Fail(key, "must be a list");
  for (size_t i = 0; i < v.size(); ++i) {
    // The reader lives for one turn of the loop, so f must copy it to keep it.
    DataReader r(v[i], file_, FieldPath(key) + "[" + std::to_string(i) + "]");
    r.doc_ = doc_;
    try {
      f(r);
    } catch (const nlohmann::json::exception& e) {
      // A loader that read the element's JSON itself and met the wrong type.
      r.Fail("", JsonErrorText(e));
    }
  }
}

// Never throws: a missing field and one that isn't a list both give 0.
size_t DataReader::Size(const std::string& key) const {
  if (!Has(key)) return 0;
  const auto& v = At(key);
  return v.is_array() ? v.size() : 0;
}

// ------------------------------------------------------------------------------------------
// Input and screen

namespace {
struct InputState {
  // held lasts from press to release, while down and up keep the changes since the last EndFrame.
  // std::less<> lets a string_view be looked up without building a string.
  std::set<std::string, std::less<>> held, down, up;
  Vec3 accel{0, -1, 0};
};
InputState& In() {
  static InputState s;
  return s;
}
constexpr int kDefaultScreenW = 1280, kDefaultScreenH = 720;
int g_screenW = kDefaultScreenW, g_screenH = kDefaultScreenH;
// Keys held and the window's size belong to the run that saw them.
const EngineReset kInputReset([] {
  In() = InputState{};
  g_screenW = kDefaultScreenW;
  g_screenH = kDefaultScreenH;
});
}  // namespace

namespace Input {
bool GetKey(std::string_view k) {
  return In().held.count(k) > 0;
}
bool GetKeyDown(std::string_view k) {
  return In().down.count(k) > 0;
}
bool GetKeyUp(std::string_view k) {
  return In().up.count(k) > 0;
}
Vec3 acceleration() {
  return In().accel;
}
// Only a change counts, so repeated presses of a held key add no second down. A press and release
// within one frame leave the key in both down and up, so neither is missed.
void SetKey(const std::string& k, bool d) {
  auto& s = In();
  if (d && !s.held.count(k)) {
    s.held.insert(k);
    s.down.insert(k);
  } else if (!d && s.held.count(k)) {
    s.held.erase(k);
    s.up.insert(k);
  }
}
void SetAcceleration(Vec3 a) {
  In().accel = a;
}
// Must come after the game has read the frame's input; without it GetKeyDown would stay true on
// later frames.
void EndFrame() {
  In().down.clear();
  In().up.clear();
}
void Reset() {
  // Puts the acceleration back to its default along with the keys.
  In() = InputState{};
}
}  // namespace Input

namespace Screen {
int width() {
  return g_screenW;
}
int height() {
  return g_screenH;
}
void SetSize(int w, int h) {
  // Both sides must be positive or neither changes, so code that divides by a size never meets
  // zero.
  if (w > 0 && h > 0) {
    g_screenW = w;
    g_screenH = h;
  }
}
}  // namespace Screen

}  // namespace dm
