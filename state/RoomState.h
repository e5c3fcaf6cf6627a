// The room the client is in, as the match reads it: the room's custom properties, the players
// in join order, the local player and whether this client is the master. Online play fills it
// and the match reads it, so it sits with the session state below both; offline it stays empty.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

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
};
