/*
 * Small helpers for starting a room's match: AllViews feeds CarViews, whose result RoomReady
 * judges, while ShutRoom and RespawnDue serve the start itself. Nothing is kept between calls, so
 * each answer reflects the network, vehicle and frame state at that moment.
 */
#include "online/OnlineStart.h"

#include "online/NetworkCarSync.h"
#include "platform/vehicle.h"

using namespace dm;

namespace OnlineStart {

std::vector<Ref<NetworkView>> AllViews() {
  std::vector<Ref<NetworkView>> out;
  for (NetworkView* v : Network::Views()) out.push_back(v);
  return out;
}

std::vector<Ref<NetworkView>> CarViews(const std::vector<Ref<NetworkView>>& views) {
  std::vector<Ref<NetworkView>> out;
  for (auto& v : views)
    if (NetworkView* view = v.get())
      if (view->GetComponent<NetworkCarSync>()) out.push_back(view);
  return out;
}

bool RoomReady(const std::vector<Ref<NetworkView>>& carViews) {
  const net::Room* room = Network::CurrentRoom();
  if (!room || room->playerCount() != room->maxPlayers) return false;
  // Players can be counted before their cars exist here: with 4 of 4 players but 3 car views, the
  // start still waits.
  if (static_cast<int>(carViews.size()) != room->maxPlayers) return false;
  for (auto& v : carViews) {
    NetworkView* view = v.get();
    NetworkCarSync* sync = view ? view->GetComponent<NetworkCarSync>() : nullptr;
    if (!sync || !sync->isReady) return false;
  }
  return true;
}

NetworkCarSync* OwnSync() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  return car ? car->GetComponent<NetworkCarSync>() : nullptr;
}

void ShutRoom() {
  Network::HideRoom();
  Network::CloseRoom();
}

bool RespawnDue(int64_t lastFrame) {
  // Strictly more than 10: a car spawned at frame 100 stays through frame 110 and is due from 111.
  return Time::frameCount() - lastFrame > 10;
}

}  // namespace OnlineStart
