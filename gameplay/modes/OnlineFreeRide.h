// The online free-ride manager as the match bootstrap reaches it. Online play stands on the
// match, so the bootstrap declares what it needs here and the online free-ride manager
// (FreemodeManagerOnline) fills it in.
#pragma once

#include "platform/engine.h"

class OnlineFreeRide : public dm::Component {
 public:
  // The running manager, set when it is created.
  static dm::Ref<OnlineFreeRide> Current;
  // The local player collected the room's coin (raised by the online free-ride manager).
  static dm::Event<> OnOnlineCoinCollected;

  // The start tap: the player's own car is spawned.
  virtual void SpawnPlayerOnline() = 0;
};
