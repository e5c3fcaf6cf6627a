#include "platform/localization.h"

#include <algorithm>
#include <map>

namespace dm::Localization {
namespace {
const char* kFile = "Texts/Localization";
const char* kLanguageKey = "LocalizationLanguage";
struct State {
  bool loaded = false;
  std::vector<std::string> languages;
  std::map<std::string, std::map<std::string, std::string>> texts;  // key -> language -> text
  Event<> changed;
};
State& S() {
  static State s;
  return s;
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
  if (langs.empty()) r.Fail("languages", "needs at least one language");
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

void Unload() {
  S().loaded = false;
  S().languages.clear();
  S().texts.clear();
}

bool Has(const std::string& key) {
  Load();
  return S().texts.count(key) > 0;
}

std::string Get(const std::string& key) {
  Load();
  auto it = S().texts.find(key);
  if (it != S().texts.end()) {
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
  return S().languages.front();
}

bool SetLanguage(const std::string& language) {
  Load();
  if (IndexOf(language) < 0) {
    Log::Warning("unknown language '" + language + "'");
    return false;
  }
  Prefs::SetString(kLanguageKey, language);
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
  SetLanguage(l[(i + static_cast<int>(l.size()) - 1) % l.size()]);
}

Event<>& LanguageChanged() {
  return S().changed;
}

}  // namespace dm::Localization

namespace dm::Texts {

std::string Get(const std::string& wordId) {
  try {
    return Localization::Get(wordId);
  } catch (const ContentError& e) {
    Log::Alert(e.what());
    return wordId;
  }
}

}  // namespace dm::Texts
