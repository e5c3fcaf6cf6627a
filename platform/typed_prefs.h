// Typed preference values on top of dm::Prefs, in the vehicle kit's encodings:
// - a bool is the int 1 or 0;
// - a string array is one text: Base64 of a type byte 3 and one length byte per entry (its
//   length in UTF-16 code units), then "|", then the entries concatenated.
//   {"1A,Bob"} is "AwY=|1A,Bob"; {} is "Aw==|".
// - an int array is Base64 of a type byte 2 and four little-endian bytes per value.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dm {
namespace TypedPrefs {
void SetBool(const std::string& key, bool value);
bool GetBool(const std::string& key, bool def = false);

// Nullopt (and one error line) when an entry has 256 UTF-16 units or more or is not UTF-8.
std::optional<std::string> EncodeStringArray(const std::vector<std::string>& values);
// Nullopt for a text that does not follow the form.
std::optional<std::vector<std::string>> DecodeStringArray(const std::string& text);
// False (and nothing stored) when the array cannot be encoded.
bool SetStringArray(const std::string& key, const std::vector<std::string>& values);
// A missing key reads as empty; a malformed text reads as empty with an error line.
std::vector<std::string> GetStringArray(const std::string& key);

std::string EncodeIntArray(const std::vector<int>& values);
std::optional<std::vector<int>> DecodeIntArray(const std::string& text);
void SetIntArray(const std::string& key, const std::vector<int>& values);
std::vector<int> GetIntArray(const std::string& key);

std::string Base64Encode(const std::string& bytes);
std::optional<std::string> Base64Decode(const std::string& text);
// Length in UTF-16 code units of UTF-8 text; nullopt for malformed UTF-8.
std::optional<size_t> Utf16Length(const std::string& utf8);
}  // namespace TypedPrefs
}  // namespace dm
