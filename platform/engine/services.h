// The engine's services beside the frame loop: log, settings, randomness, wall clock, device
// facts, application paths and links, the clipboard, the preference store, the resource loader
// and input. Included by platform/engine.h; the JSON reading of content files is apart, in
// platform/data.h, so that only the files that read JSON pay for its header.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace dm {

// ---------------------------------------------------------------------------------------------
// Log. Info, Warning and Error are the game's log and can be switched off (the game switches
// it off at start-up, so nothing may depend on those lines). Alert is for bad input a person
// must see (an unknown scene, a broken content file, an unwritable data folder): always shown.
namespace Log {
enum class Level { Info, Warning, Error, Alert };
void SetEnabled(bool enabled);
bool Enabled();
void Info(std::string_view msg);
void Warning(std::string_view msg);
void Error(std::string_view msg);
void Alert(std::string_view msg);
// Replaces stderr as the destination (tests); nullptr restores stderr.
void SetSink(std::function<void(Level, std::string_view)> sink);
}  // namespace Log

// ---------------------------------------------------------------------------------------------
// Settings: string key/value pairs from the command line (--set key=value) and tests. Every
// device fact, kit behaviour and link that the machine would otherwise decide reads one.
namespace Settings {
void Set(const std::string& key, const std::string& value);
void Unset(const std::string& key);
void Clear();
std::optional<std::string> Get(const std::string& key);
std::string GetString(const std::string& key, const std::string& def);
// A malformed number reads as the default, with one alert naming the key.
int GetInt(const std::string& key, int def);
float GetFloat(const std::string& key, float def);
bool GetBool(const std::string& key, bool def);
// Parses "key=value"; false for a malformed pair.
bool ParseAssignment(const std::string& kv);
}  // namespace Settings

// ---------------------------------------------------------------------------------------------
// One seeded random source for the whole game.
namespace Random {
void InitState(uint64_t seed);
// Integer in [a, b); a when b <= a.
int Range(int a, int b);
// Float in [a, b].
float Range(float a, float b);
// Float in [0, 1].
float value();
Vec3 insideUnitSphere();
Vec2 insideUnitCircle();
// Integer in [a, b) from a second sequence of the same seed, for choices that change nothing
// in play (which menu track plays): drawing it leaves the game's own sequence where it stands,
// so a match plays the same whatever the menu did before it.
int SideRange(int a, int b);
}  // namespace Random

// ---------------------------------------------------------------------------------------------
// Wall clock (UTC), injectable for quests and timers.
namespace WallClock {
using TimePoint = std::chrono::system_clock::time_point;
TimePoint UtcNow();
// Replace the source; nullptr restores the system clock.
void Set(std::function<TimePoint()> source);
// Fixed time for tests; Advance moves it.
void SetFixed(TimePoint t);
void Advance(std::chrono::seconds s);
// "YYYY-MM-DD HH:MM:SS" in UTC, and back. Parse returns nullopt on malformed text.
std::string Format(TimePoint t);
std::optional<TimePoint> Parse(std::string_view text);
}  // namespace WallClock

// ---------------------------------------------------------------------------------------------
// Device facts. Real values by default, each overridable by a setting:
// "device.id", "device.language", "device.memory_mb", "device.internet" (none, carrier, lan).
enum class SystemLanguage {
  Unknown,
  English,
  Russian,
  Ukrainian,
  Belarusian,
  German,
  French,
  Spanish,
  Italian,
  Portuguese,
  Turkish,
  Polish,
  Chinese,
  Japanese,
  Korean
};
enum class NetworkReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork
};
namespace Device {
std::string uniqueIdentifier();
SystemLanguage systemLanguage();
// From a locale or language name ("ru_RU.UTF-8", "Russian"); Unknown when not recognised.
SystemLanguage ParseLanguage(std::string_view text);
std::string LanguageName(SystemLanguage l);
int systemMemorySize();  // MB
NetworkReachability internetReachability();
}  // namespace Device

// ---------------------------------------------------------------------------------------------
// The application: data folder, headless flag, links and the clipboard.
namespace Application {
// The profile's data folder: --data-dir, else $XDG_DATA_HOME/dentmoor, else
// ~/.local/share/dentmoor; then the profile name ("default").
void Configure(const std::string& dataDir, const std::string& profile);
const std::string& dataRoot();
const std::string& persistentDataPath();
// Creates the data folder; false (and one alert naming the folder) when it can't be written.
bool EnsureDataFolder();
bool isHeadless();
void SetHeadless(bool h);
// Opens http(s) links with the desktop's opener (no shell) when a display is there and
// "app.open_links" is not 0; otherwise records them. Other schemes are refused.
bool OpenURL(const std::string& url);
const std::vector<std::string>& openedUrls();
void ClearOpenedUrls();
}  // namespace Application

namespace Clipboard {
void Set(const std::string& text);
std::string Get();
}  // namespace Clipboard

// ---------------------------------------------------------------------------------------------
// Typed preference store on SQLite: one database file in the profile's data folder. Values are
// written through at once; a key holds one type, reading it as another gives the default.
// Without a writable folder it keeps values in memory and says so once.
namespace Prefs {
// Opens (or re-opens) the store at persistentDataPath()/dentmoor.db; false when it fell back to
// memory. Without `why` the failure is one alert line; with it, nothing is logged and *why
// says in one line which of the data folder or the file cannot be used and why. A failed open
// leaves no file of its own behind.
bool Open(std::string* why = nullptr);
// In-memory store, nothing written (tests that don't care about files).
void OpenInMemory();
void Close();
bool IsPersistent();
std::string DatabasePath();

void SetInt(const std::string& key, int value);
int GetInt(const std::string& key, int def = 0);
void SetFloat(const std::string& key, float value);
float GetFloat(const std::string& key, float def = 0);
void SetString(const std::string& key, const std::string& value);
std::string GetString(const std::string& key, const std::string& def = "");
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
// Every preference and every blob (the player record lives among the preferences too).
void DeleteAll();
void Save();

// Raw blobs beside the preferences, for the save kit (same file, own table). Write is one
// transaction: a crash leaves the previous value.
// Without `why` a refused write is one alert line; with it, nothing is logged and *why holds
// the store's answer.
bool WriteBlob(const std::string& key, const std::string& bytes, std::string* why = nullptr);
// Nothing for a key that holds nothing; also nothing, with *failed set, when the store could
// not be read (a caller must not take that for an empty key and write over the record).
std::optional<std::string> ReadBlob(const std::string& key, bool* failed = nullptr);
bool DeleteBlob(const std::string& key);
// Keys of the blobs that start with prefix, sorted.
std::vector<std::string> BlobKeys(const std::string& prefix);
}  // namespace Prefs

// ---------------------------------------------------------------------------------------------
// Resource loader over content/: data files by path without extension ("Infos/ModesData" is
// content/Infos/ModesData.json), "load all" of a folder in a stable (sorted) order, templates by
// path (registered by code, see Engine::RegisterTemplate).

// A content file that is missing or malformed: the message names the file and the field.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Typed fields of a content file; declared with the JSON loader in platform/data.h.
class DataReader;

namespace Resources {
void SetContentRoot(const std::string& dir);
const std::string& ContentRoot();
// The file behind a path, or empty when none (json, then txt, then the path as it stands).
std::string Resolve(const std::string& path);
bool Exists(const std::string& path);
// Throws ContentError naming the file.
std::string LoadText(const std::string& path);
// LoadJson, and DataReader for typed fields, are in platform/data.h.
// Paths (without extension) of the data files directly in a folder, sorted; recursive when asked.
std::vector<std::string> ListFolder(const std::string& folder, bool recursive = false);
}  // namespace Resources

// ---------------------------------------------------------------------------------------------
// Input: keys by name ("space", "w", "escape", "f1"), the pointer and the tilt sensor. The
// platform's window or a test feeds it; per-frame "down" and "up" edges clear each frame.
namespace Input {
bool GetKey(std::string_view key);
bool GetKeyDown(std::string_view key);
bool GetKeyUp(std::string_view key);
Vec3 acceleration();
void SetKey(const std::string& key, bool down);
void SetAcceleration(Vec3 a);
void EndFrame();  // called by the engine at the end of each frame
void Reset();
}  // namespace Input

// ---------------------------------------------------------------------------------------------
// Screen size in pixels (the window, or the headless default 1280 x 720).
namespace Screen {
int width();
int height();
void SetSize(int w, int h);
}  // namespace Screen

}  // namespace dm
