// One room as the service holds it: its fixed options and properties, its players in join
// order, its live network objects in creation order, the scene views its master destroyed and
// its buffered calls. Everything a late joiner receives comes from here.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/network/types.h"
#include "server/room_catalogue.h"

namespace rooms {

struct RoomPlayer {
  int actor = 0;
  uint64_t session = 0;
  std::string nickname;
  std::string userId;
  dm::net::Properties props;
  int carView = 0;             // first view id of its live car, 0 when it has none
  bool wreckCredited = false;  // its car's wreck has been reported since the car was made
};

struct RoomObject {
  int firstViewId = 0;
  int viewCount = 1;
  std::string prefab;
  int owner = dm::net::kRoomActor;
  int creator = 0;
  float pos[3] = {0, 0, 0};
  float rot[4] = {0, 0, 0, 1};
  bool isCar = false;
  bool collected = false;  // the free-ride coin: its one collection went out
};

struct BufferedCall {
  int sender = 0;
  int viewId = 0;
  std::string packet;  // the call as every receiver gets it
};

class Room {
 public:
  std::string name;
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
  dm::net::Properties props;
  RoomMode mode = RoomMode::Race;
  bool classicDerby = false;

  std::vector<RoomPlayer> players;  // join order
  int nextActor = 1;
  int master = 0;
  std::vector<RoomObject> objects;  // creation order
  std::vector<int> destroyedSceneViews;
  std::deque<BufferedCall> buffered;
  std::set<std::string> everUserIds;  // everyone who was ever in the room
  bool started = false;               // the race or classic derby start went out

  int playerCount() const { return static_cast<int>(players.size()); }
  RoomPlayer* Find(int actor);
  const RoomPlayer* Find(int actor) const;
  RoomPlayer* FindUser(const std::string& userId);
  const RoomObject* ObjectOfView(int viewId) const;
  RoomObject* ObjectOfView(int viewId);
  void AddObject(const RoomObject& o);
  void RemoveObject(int firstViewId);
  bool SceneViewDestroyed(int viewId) const;
  // The player who controls a view: the owner, or the master for room objects and scene
  // views; -1 for a view the room does not know.
  int Controller(int viewId) const;

 private:
  std::unordered_map<int, int> viewToObject_;  // view id -> first view id
};

}  // namespace rooms
