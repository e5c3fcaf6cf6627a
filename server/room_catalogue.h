// What the game's room wizard can make and what a player may put in a room, read from the
// game's own catalogues: the online modes' maps (Infos/ModesData, first stage of each online
// mode), the scene names (Infos/ScenesData) and the cars (Infos/Cars/*, their template names).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace rooms {

// The online modes in the order of the mode catalogue's online list.
enum class RoomMode { Race = 0, FreeRide = 1, Derby = 2 };

struct RoomCatalogue {
  // The scene of each map a room of the mode may name, by its "Race" index.
  std::vector<std::string> raceMaps;
  std::vector<std::string> derbyMaps;
  // Free ride: every room names the first free-ride map, and "Race" is one of its zones.
  std::string freeRideMap;
  // The free-ride maps do not list their zones in any catalogue yet: a zone index is taken
  // when it is below this.
  int freeRideZones = 16;
  // Templates a player may instantiate as its car.
  std::set<std::string> cars;

  // Reads the catalogues from a content folder. Throws dm::ContentError naming the file and
  // the field.
  static RoomCatalogue Load(const std::string& contentRoot);
};

}  // namespace rooms
