#include "state/RoomState.h"

#include <cstdlib>

#include "platform/engine.h"
#include "platform/network.h"

namespace {
void LeaveRoom() {
  RoomState::Current().Clear();
}
// A new engine starts outside any room.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&LeaveRoom), true);
}  // namespace

RoomState& RoomState::Current() {
  static RoomState room;
  // Only a running engine has a network kit; asking it outside a room leaves a hand-made
  // state alone.
  if (dm::Engine::Exists()) {
    const dm::net::Client& client = dm::Network::client();
    if (client.InRoom()) {
      // Rewritten only when the room changed (which happens between frames), so a caller still
      // reading the last answer never sees it change under it.
      RoomState now;
      now.MirrorRoom(client.CurrentRoom(), client.LocalActor());
      if (!(now == room)) room = std::move(now);
    } else if (room.mirrored_)
      room.Clear();
  }
  return room;
}

void RoomState::MirrorRoom(const dm::net::Room* room, int localActor) {
  Clear();
  if (!room) return;
  mirrored_ = true;
  name = room->name;
  for (const auto& [key, v] : room->props) {
    if (auto i = dm::net::AsInt(v))
      properties[key] = int(*i);
    else if (auto b = dm::net::AsBool(v))
      properties[key] = *b;
    else if (auto f = dm::net::AsFloat(v))
      properties[key] = *f;
    else if (auto* d = std::get_if<double>(&v))
      properties[key] = static_cast<float>(*d);
    else if (auto s = dm::net::AsString(v))
      properties[key] = *s;
  }
  for (const dm::net::Player& p : room->players) {
    players.push_back(p.userId);
    if (p.actor == localActor) localPlayer = p.userId;
  }
  isMasterClient = localActor != 0 && room->master == localActor;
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
