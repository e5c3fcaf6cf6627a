/*
 * Stores booleans, string arrays and int arrays in preferences that hold plain ints and strings.
 * Arrays become text that opens with a Base64 type tag, so a reader can refuse a value of another
 * kind. String arrays keep their lengths in the Base64 head and their text readable after a bar;
 * int arrays are Base64 throughout. The encoders and decoders work without touching preferences,
 * and the Set and Get functions add the storage and the error logging.
 */
#include "platform/typed_prefs.h"

#include "platform/engine.h"

namespace dm::TypedPrefs {

namespace {
// The tags are the first decoded byte of a stored array. Changing one makes values already saved
// under it unreadable.
constexpr unsigned char kStringArrayType = 3;
constexpr unsigned char kIntArrayType = 2;
const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int B64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // No valid digit is negative, so -1 marks a foreign character. The padding sign also ends here,
  // which is why the decoder handles it first.
  return -1;
}

// Decodes one UTF-8 sequence at s[i]; the code point and its byte length, or false.
bool NextCodePoint(const std::string& s, size_t i, uint32_t& cp, size_t& len) {
  // The index must be inside the string; both callers check that before calling.
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    len = 1;
    return true;
  }
  // The smallest code point that needs this many bytes. It lets the last check refuse overlong
  // forms, such as C0 80 for zero.
  uint32_t min;
  if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F, len = 2, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F, len = 3, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07, len = 4, min = 0x10000;
  } else {
    return false;
  }
  // A sequence cut off by the end of the string is refused before its missing bytes are read.
  if (i + len > s.size()) return false;
  for (size_t k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Surrogate halves are refused too: in UTF-16 they stand for a character only as a pair.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  return true;
}
}  // namespace

std::string Base64Encode(const std::string& bytes) {
  std::string out;
  size_t i = 0;
  // Adding to the index rather than subtracting from the size avoids unsigned wraparound on inputs
  // under two bytes.
  while (i + 2 < bytes.size()) {
    // The casts matter where char is signed: a byte over 127 would otherwise extend its sign over
    // its neighbours.
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
    i += 3;
  }
  size_t rest = bytes.size() - i;
  // One byte fills two digits and two bytes fill three, with padding up to four: "A" becomes
  // "QQ==".
  if (rest == 1) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Empty text is valid and gives an empty string, so callers that need a tag byte must check for
// that themselves.
std::optional<std::string> Base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        // Padding only at the very end, in the last two places.
        if (i + 4 != text.size() || k < 2) return std::nullopt;
        // Padding adds zero bits, and its count tells below how many of the three bytes are real:
        // "QQ==" gives one.
        v[k] = 0;
        ++pad;
      } else {
        // A digit after padding, as in "QQ=A", is an error.
        if (pad) return std::nullopt;
        v[k] = B64Value(c);
        if (v[k] < 0) return std::nullopt;
      }
    }
    uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += char((n >> 16) & 0xFF);
    if (pad < 2) out += char((n >> 8) & 0xFF);
    if (pad < 1) out += char(n & 0xFF);
  }
  return out;
}

// Characters from U+10000 up count as two units, so U+1F600 has length 2 though it takes four
// bytes in UTF-8. Invalid UTF-8 gives no length.
std::optional<size_t> Utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp;
    size_t len;
    if (!NextCodePoint(utf8, i, cp, len)) return std::nullopt;
    units += cp >= 0x10000 ? 2 : 1;
    i += len;
  }
  return units;
}

void SetBool(const std::string& key, bool value) {
  Prefs::SetInt(key, value ? 1 : 0);
}
// A stored number other than 1 reads as false, not just 0.
bool GetBool(const std::string& key, bool def) {
  return Prefs::GetInt(key, def ? 1 : 0) == 1;
}

// {"ab", "c"} has the head bytes 3, 2, 1 and becomes "AwIB|abc"; an empty array becomes "Aw==|".
// One unusable entry fails the whole array.
std::optional<std::string> EncodeStringArray(const std::vector<std::string>& values) {
  std::string head(1, char(kStringArrayType));
  std::string body;
  for (auto& v : values) {
    auto len = Utf16Length(v);
    if (!len) {
      Log::Error("string array entry is not UTF-8 text");
      return std::nullopt;
    }
    // Each length has a single byte in the head, so 255 UTF-16 units is the limit.
    if (*len >= 256) {
      Log::Error("string array entry of " + std::to_string(*len) + " characters (255 at most)");
      return std::nullopt;
    }
    head += char(*len);
    body += v;
  }
  return Base64Encode(head) + "|" + body;
}

std::optional<std::vector<std::string>> DecodeStringArray(const std::string& text) {
  // The bar is not a Base64 digit, so the first one ends the head, and entries may contain bars
  // themselves.
  size_t bar = text.find('|');
  if (bar == std::string::npos) return std::nullopt;
  auto head = Base64Decode(text.substr(0, bar));
  if (!head || head->empty() || uint8_t((*head)[0]) != kStringArrayType) return std::nullopt;
  std::vector<std::string> out;
  size_t pos = bar + 1;
  for (size_t k = 1; k < head->size(); ++k) {
    size_t want = uint8_t((*head)[k]);
    size_t start = pos, units = 0;
    // Lengths count UTF-16 units while the text is UTF-8, so it is walked by character. A length
    // of 0 skips the loop and gives an empty entry.
    while (units < want) {
      if (pos >= text.size()) return std::nullopt;
      uint32_t cp;
      size_t len;
      if (!NextCodePoint(text, pos, cp, len)) return std::nullopt;
      units += cp >= 0x10000 ? 2 : 1;
      pos += len;
    }
    if (units != want) return std::nullopt;  // a length that splits a surrogate pair
    out.push_back(text.substr(start, pos - start));
  }
  // Text left over means that the head and body do not match, so the whole value is refused.
  if (pos != text.size()) return std::nullopt;
  return out;
}

bool SetStringArray(const std::string& key, const std::vector<std::string>& values) {
  auto text = EncodeStringArray(values);
  // On failure the value already stored under the key stays as it was.
  if (!text) {
    Log::Error("preference '" + key + "' not written: an entry cannot be stored");
    return false;
  }
  Prefs::SetString(key, *text);
  return true;
}

// A missing key is an ordinary empty result; a value that does not decode is also empty, but
// logged.
std::vector<std::string> GetStringArray(const std::string& key) {
  if (!Prefs::HasKey(key)) return {};
  auto v = DecodeStringArray(Prefs::GetString(key));
  if (!v) {
    Log::Error("preference '" + key + "' is not a string array; read as empty");
    return {};
  }
  return *v;
}

std::string EncodeIntArray(const std::vector<int>& values) {
  std::string bytes(1, char(kIntArrayType));
  for (int v : values) {
    uint32_t u = static_cast<uint32_t>(v);
    // Lowest byte first, whatever the machine's own order: {1} gives the bytes 2, 1, 0, 0, 0 and
    // the text "AgEAAAA=".
    for (int k = 0; k < 4; ++k) bytes += char((u >> (8 * k)) & 0xFF);
  }
  return Base64Encode(bytes);
}

std::optional<std::vector<int>> DecodeIntArray(const std::string& text) {
  auto bytes = Base64Decode(text);
  // After the tag the bytes must come in whole groups of four; a tag alone is a valid empty array.
  if (!bytes || bytes->empty() || uint8_t((*bytes)[0]) != kIntArrayType ||
      (bytes->size() - 1) % 4 != 0)
    return std::nullopt;
  std::vector<int> out;
  for (size_t i = 1; i < bytes->size(); i += 4) {
    uint32_t u = 0;
    // Widened to unsigned before shifting, so a high top byte does not land in the sign bit of an
    // int.
    for (int k = 0; k < 4; ++k) u |= uint32_t(uint8_t((*bytes)[i + k])) << (8 * k);
    out.push_back(static_cast<int>(u));
  }
  return out;
}

void SetIntArray(const std::string& key, const std::vector<int>& values) {
  Prefs::SetString(key, EncodeIntArray(values));
}

std::vector<int> GetIntArray(const std::string& key) {
  if (!Prefs::HasKey(key)) return {};
  auto v = DecodeIntArray(Prefs::GetString(key));
  if (!v) {
    Log::Error("preference '" + key + "' is not an int array; read as empty");
    return {};
  }
  return *v;
}

}  // namespace dm::TypedPrefs
