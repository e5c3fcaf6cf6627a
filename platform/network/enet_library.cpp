#include "platform/network/enet_library.h"

#include <enet/enet.h>

namespace dm::net {
bool EnetLibrary::Acquire() {
  // ENet keeps nothing that a later engine or test would see, so it stays up for the process.
  static const bool ok = enet_initialize() == 0;
  return ok;
}
}  // namespace dm::net
