// Localised texts by key, with the current language. The languages and texts come from the
// content file "Texts/Localization":
//   {"languages": ["English", "Russian"], "texts": {"key": {"English": "...", "Russian": "..."}}}
// The chosen language is kept in the preference "LocalizationLanguage".
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace dm {
namespace Localization {
// Loads the texts on first use; a broken file is a ContentError naming the file and field.
void Load();
// Drops the loaded texts (tests; a later call loads them again).
void Unload();
// The text of a key in the current language; a missing text gives the key itself (and one
// warning line), so a missing translation never shows an empty label. Never throws: a broken
// texts file is one alert naming file and field, and from then on every key shows as itself.
std::string Get(const std::string& key);
// False for a broken texts file, as Get.
bool Has(const std::string& key);
const std::vector<std::string>& Languages();
// The current language: the stored one, else the first of the list.
std::string CurrentLanguage();
// Sets (and stores) the language; an unknown name is refused with false. Setting the same
// language again still raises LanguageChanged, so every label refreshes.
bool SetLanguage(const std::string& language);
// Next and previous language in the list, wrapping round.
void NextLanguage();
void PreviousLanguage();
// Raised after every SetLanguage / NextLanguage / PreviousLanguage.
Event<>& LanguageChanged();
}  // namespace Localization

// The game's lookup of a screen text: Localization::Get, except that a broken or missing texts
// file is told as an alert and the key shows in its place, so no label or popup fails over a
// content error.
namespace Texts {
std::string Get(const std::string& wordId);
}  // namespace Texts
}  // namespace dm
