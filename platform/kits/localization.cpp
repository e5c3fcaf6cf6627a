/*
 * Looks up texts by key in the chosen language, from one resource read on first need. Has and Get
 * go through TryLoad, which turns a broken file into a single alert and a plain "not found", while
 * the language functions call Load and let its errors out. The choice is kept in Prefs and checked
 * against the loaded list whenever it is read.
 */
#include "platform/localization.h"

#include <algorithm>
#include <exception>
#include <map>

#include "platform/data.h"

namespace dm::Localization {
namespace {
const char* kFile = "Texts/Localization";
const char* kLanguageKey = "LocalizationLanguage";
struct State {
  bool loaded = false;
  // Set once a lookup met a broken texts file: told once, then every key shows as itself.
  bool broken = false;
  std::vector<std::string> languages;
  std::map<std::string, std::map<std::string, std::string>> texts;  // key -> language -> text
  Event<> changed;
};
State& S() {
  static State s;
  return s;
}
// A new engine loads the texts afresh (its content root may differ) and has no subscribers.
const EngineReset kReset([] { S() = State{}; });
// For the lookups that must never fail (a popup's label): the texts, or false when the file is
// broken, which is told once.
bool TryLoad() {
  auto& s = S();
  if (s.loaded) return true;
  // A broken file is not tried again here until Unload or a new engine clears the flag.
  if (s.broken) return false;
  try {
    Load();
    return true;
  } catch (const std::exception& e) {
    s.broken = true;
    Log::Alert(std::string(e.what()) + " (texts show their keys)");
    return false;
  }
}
int IndexOf(const std::string& lang) {
  auto& l = S().languages;
  auto it = std::find(l.begin(), l.end(), lang);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}
}  // namespace

void Load() {
  auto& s = S();
  if (s.loaded) return;
  DataReader r = DataReader::FromResource(kFile);
  std::vector<std::string> langs = r.StringArray("languages");
  // CurrentLanguage falls back to the first entry, so the list must not be empty.
  if (langs.empty()) r.Fail("languages", "needs at least one language");
  // Filled apart from the shared state and moved in once the whole file has passed, so a failure
  // half way leaves no partial texts behind.
  std::map<std::string, std::map<std::string, std::string>> texts;
  DataReader t = r.Child("texts");
  for (auto& [key, byLang] : t.json().items()) {
    if (!byLang.is_object()) t.Fail(key, "must be an object of texts by language");
    for (auto& [lang, text] : byLang.items()) {
      if (!text.is_string()) t.Fail(key + "." + lang, "must be a text");
      texts[key][lang] = text.get<std::string>();
    }
  }
  s.languages = std::move(langs);
  s.texts = std::move(texts);
  s.loaded = true;
}

// The next lookup reads the file again. The stored language and the subscribers are kept.
void Unload() {
  S().loaded = false;
  S().broken = false;
  S().languages.clear();
  S().texts.clear();
}

// True when the key has a text in some language, not necessarily the current one. A key with an
// empty object in the file gets no entry, so it counts as absent.
bool Has(const std::string& key) {
  return TryLoad() && S().texts.count(key) > 0;
}

std::string Get(const std::string& key) {
  if (!TryLoad()) return key;
  auto it = S().texts.find(key);
  if (it != S().texts.end()) {
    // No other language is tried: a key with only an "en" text shows as itself while "fr" is
    // current.
    auto t = it->second.find(CurrentLanguage());
    if (t != it->second.end()) return t->second;
  }
  Log::Warning("no text for '" + key + "' in " + CurrentLanguage());
  return key;
}

const std::vector<std::string>& Languages() {
  Load();
  return S().languages;
}

std::string CurrentLanguage() {
  Load();
  std::string stored = Prefs::GetString(kLanguageKey, "");
  if (IndexOf(stored) >= 0) return stored;
  // A stored language that the file no longer lists is passed over but not erased, so it applies
  // again if it returns.
  return S().languages.front();
}

bool SetLanguage(const std::string& language) {
  Load();
  if (IndexOf(language) < 0) {
    Log::Warning("unknown language '" + language + "'");
    return false;
  }
  Prefs::SetString(kLanguageKey, language);
  // Sent after the choice is stored, so subscribers that call Get receive the new language. It is
  // sent even when the language was already current.
  S().changed.Invoke();
  return true;
}

void NextLanguage() {
  auto& l = Languages();
  int i = IndexOf(CurrentLanguage());
  SetLanguage(l[(i + 1) % l.size()]);
}

void PreviousLanguage() {
  auto& l = Languages();
  int i = IndexOf(CurrentLanguage());
  // The size is added before taking 1 off, so the index never goes negative: with 3 languages, 0
  // becomes (0 + 3 - 1) % 3 = 2. A -1 would turn into a huge unsigned number before the %.
  SetLanguage(l[(i + static_cast<int>(l.size()) - 1) % l.size()]);
}

Event<>& LanguageChanged() {
  return S().changed;
}

}  // namespace dm::Localization

namespace dm::Texts {

// Only ContentError is turned into the word id; other exceptions pass through to the caller.
std::string Get(const std::string& wordId) {
  try {
    return Localization::Get(wordId);
  } catch (const ContentError& e) {
    Log::Alert(e.what());
    return wordId;
  }
}

}  // namespace dm::Texts
