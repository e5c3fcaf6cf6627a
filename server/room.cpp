/*
 * Keeps the room's players and objects and answers who owns or controls a view. An object is
 * identified by its first view id, and viewToObject_ maps each of its view ids to that one, so
 * AddObject and RemoveObject must change list and index together.
 */
#include "server/room.h"

#include <algorithm>
#include <utility>

#include "platform/network/client.h"

namespace rooms {

RoomPlayer* Room::Find(int actor) {
  for (auto& p : players)
    if (p.actor == actor) return &p;
  return nullptr;
}

const RoomPlayer* Room::Find(int actor) const {
  for (auto& p : players)
    if (p.actor == actor) return &p;
  return nullptr;
}

RoomPlayer* Room::FindUser(const std::string& userId) {
  for (auto& p : players)
    if (p.userId == userId) return &p;
  return nullptr;
}

const RoomObject* Room::ObjectOfView(int viewId) const {
  auto it = viewToObject_.find(viewId);
  if (it == viewToObject_.end()) return nullptr;
  for (auto& o : objects)
    if (o.firstViewId == it->second) return &o;
  return nullptr;
}

RoomObject* Room::ObjectOfView(int viewId) {
  return const_cast<RoomObject*>(std::as_const(*this).ObjectOfView(viewId));
}

// The view ids must be free; an existing index entry would be overwritten.
void Room::AddObject(const RoomObject& o) {
  objects.push_back(o);
  for (int i = 0; i < o.viewCount; ++i) viewToObject_[o.firstViewId + i] = o.firstViewId;
}

void Room::RemoveObject(int firstViewId) {
  auto it = std::find_if(objects.begin(), objects.end(),
                         [&](const RoomObject& o) { return o.firstViewId == firstViewId; });
  if (it == objects.end()) return;
  // Done before the erase below, which invalidates the iterator.
  for (int i = 0; i < it->viewCount; ++i) viewToObject_.erase(firstViewId + i);
  objects.erase(it);
}

bool Room::SceneViewDestroyed(int viewId) const {
  return std::find(destroyedSceneViews.begin(), destroyedSceneViews.end(), viewId) !=
         destroyedSceneViews.end();
}

// Room objects and live scene views follow the current master, so control moves when the master
// changes. Returns -1 if the view is gone.
int Room::Controller(int viewId) const {
  if (const RoomObject* o = ObjectOfView(viewId))
    return o->owner == dm::net::kRoomActor ? master : o->owner;
  if (dm::net::Client::IsSceneViewId(viewId) && !SceneViewDestroyed(viewId)) return master;
  return -1;
}

}  // namespace rooms
