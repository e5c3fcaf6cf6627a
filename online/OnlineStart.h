// What the online race and derby share: the master client's start rule and the respawn at the
// start.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/network.h"

class NetworkCarSync;

namespace OnlineStart {
// All network views on this client.
std::vector<dm::Ref<dm::NetworkView>> AllViews();
// The views whose object carries a car's synchronisation, in `views` order.
std::vector<dm::Ref<dm::NetworkView>> CarViews(const std::vector<dm::Ref<dm::NetworkView>>& views);
// The room is full and each of its players has a ready car: as many car views as the room's
// maximum, every one of them ready (a remote car as its stream last said).
bool RoomReady(const std::vector<dm::Ref<dm::NetworkView>>& carViews);
// The own car's synchronisation, or null.
NetworkCarSync* OwnSync();
// A started race or classic derby takes nobody new: hidden from the lobby and closed to joins
// by name, so a refill can never start it a second time.
void ShutRoom();
// The own car is spawned afresh at the start unless it was spawned within the last 10 frames.
bool RespawnDue(int64_t lastFrame);
}  // namespace OnlineStart
