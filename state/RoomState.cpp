#include "state/RoomState.h"

#include <cstdlib>

#include "platform/engine.h"

namespace {
void LeaveRoom() {
  RoomState::Current().Clear();
}
// A new engine starts outside any room.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&LeaveRoom), true);
}  // namespace

RoomState& RoomState::Current() {
  static RoomState room;
  return room;
}

int RoomState::GetInt(const std::string& key, int def) const {
  auto it = properties.find(key);
  if (it == properties.end()) return def;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  if (auto* f = std::get_if<float>(&it->second)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
  const std::string& s = std::get<std::string>(it->second);
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  return (end && *end == 0 && !s.empty()) ? static_cast<int>(v) : def;
}

std::string RoomState::GetString(const std::string& key) const {
  auto it = properties.find(key);
  if (it == properties.end()) return "";
  if (auto* i = std::get_if<int>(&it->second)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&it->second)) return std::to_string(*f);
  if (auto* b = std::get_if<bool>(&it->second)) return *b ? "True" : "False";
  return std::get<std::string>(it->second);
}

void RoomState::Clear() {
  *this = RoomState();
}
