// Typed reads of the service's values.
#include "platform/network/types.h"

#include <cstdio>

namespace dm::net {

// Reads typed values out of the Value variant and turns values and disconnect causes into text.
// The As readers accept exactly one alternative and never convert, so an int32_t 3 read with
// AsFloat gives nullopt. The Get readers look up a key and pass what they find through the
// matching As reader, so a missing key and a value of another type both end in def. Nothing here
// keeps state between calls.
std::optional<int32_t> AsInt(const Value& v) {
  if (auto* p = std::get_if<int32_t>(&v)) return *p;
  return std::nullopt;
}
std::optional<float> AsFloat(const Value& v) {
  if (auto* p = std::get_if<float>(&v)) return *p;
  return std::nullopt;
}
std::optional<bool> AsBool(const Value& v) {
  if (auto* p = std::get_if<bool>(&v)) return *p;
  return std::nullopt;
}
std::optional<std::string> AsString(const Value& v) {
  if (auto* p = std::get_if<std::string>(&v)) return *p;
  return std::nullopt;
}

// The caller cannot tell a stored value equal to def from a missing one. A property stored as the
// float 3.0 also gives def, not 3.
int32_t GetInt(const Properties& p, const std::string& key, int32_t def) {
  auto it = p.find(key);
  if (it == p.end()) return def;
  return AsInt(it->second).value_or(def);
}
float GetFloat(const Properties& p, const std::string& key, float def) {
  auto it = p.find(key);
  if (it == p.end()) return def;
  return AsFloat(it->second).value_or(def);
}
bool GetBool(const Properties& p, const std::string& key, bool def) {
  auto it = p.find(key);
  if (it == p.end()) return def;
  return AsBool(it->second).value_or(def);
}
std::string GetString(const Properties& p, const std::string& key, const std::string& def) {
  auto it = p.find(key);
  if (it == p.end()) return def;
  return AsString(it->second).value_or(def);
}

// The number branches share buf; returning std::string copies the text out before buf goes out of
// scope.
std::string ToText(const Value& v) {
  char buf[64];
  return std::visit(
      [&](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "nil";
        } else if constexpr (std::is_same_v<T, bool>) {
          return x ? "true" : "false";
        } else if constexpr (std::is_same_v<T, int32_t>) {
          return std::to_string(x);
        } else if constexpr (std::is_same_v<T, float>) {
          // %g keeps six significant digits and drops trailing zeros: 2.5 becomes 2.5f and 3.0
          // becomes 3f. The suffix tells a float from a double.
          std::snprintf(buf, sizeof buf, "%gf", static_cast<double>(x));
          return buf;
        } else if constexpr (std::is_same_v<T, double>) {
          std::snprintf(buf, sizeof buf, "%g", x);
          return buf;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return "\"" + x + "\"";
        } else {
          std::string s = "[";
          for (size_t i = 0; i < x.size(); ++i) {
            // The separator is empty for the first element, so {1, 2} gives [1, 2].
            std::snprintf(buf, sizeof buf, "%s%g", i ? ", " : "", static_cast<double>(x[i]));
            s += buf;
          }
          return s + "]";
        }
      },
      v);
}

const char* DisconnectCauseName(DisconnectCause c) {
  switch (c) {
    case DisconnectCause::None:
      return "none";
    case DisconnectCause::ClientDisconnect:
      return "disconnected by the client";
    case DisconnectCause::CannotConnect:
      return "no room service answered";
    case DisconnectCause::Timeout:
      return "the room service stopped answering";
    case DisconnectCause::ServerClosed:
      return "the room service closed the connection";
    case DisconnectCause::TooManyRefusals:
      return "the room service refused too many messages";
    case DisconnectCause::ProtocolMismatch:
      return "the room service speaks another protocol";
    case DisconnectCause::BadAddress:
      return "the room service address cannot be used";
  }
  // Reached only by a number that matches no enumerator.
  return "unknown";
}

}  // namespace dm::net
