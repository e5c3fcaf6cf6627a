// ENet's process-wide start-up, shared by the client kit and the room service.
#pragma once

namespace dm::net {
struct EnetLibrary {
  // Starts ENet once per process; later calls do nothing. False when it cannot start.
  static bool Acquire();
};
}  // namespace dm::net
