// The room the client is in, as the match reads it: the room's custom properties, the players
// in join order (their user ids), the local player and whether this client is the master.
// Whenever the network kit is in a room, Current() reads that room as the service last told
// it; leaving the room empties it again. Outside a room it holds what was put in by hand (a
// match driven without the service stands a room in this way) and offline it stays empty.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/network/client.h"

class RoomState {
 public:
  using Value = std::variant<int, float, bool, std::string>;

  static RoomState& Current();

  std::string name;
  std::map<std::string, Value> properties;
  // User ids in join order, and the local player's.
  std::vector<std::string> players;
  std::string localPlayer;
  bool isMasterClient = false;

  // A property as an int (a missing or non-numeric one reads as def).
  int GetInt(const std::string& key, int def = 0) const;
  // A property as text (ints and floats are written out).
  std::string GetString(const std::string& key) const;
  void Clear();

  // Takes the room as the service reported it (null: no room).
  void MirrorRoom(const dm::net::Room* room, int localActor);
  // This state came from the service's room, not from a caller.
  bool mirrored() const { return mirrored_; }
  bool operator==(const RoomState&) const = default;

 private:
  bool mirrored_ = false;
};
