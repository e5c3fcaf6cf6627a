// The online free-ride manager.
#pragma once

#include "gameplay/modes/OnlineFreeRide.h"
#include "platform/engine.h"

class FreemodeManagerOnline : public OnlineFreeRide {
 public:
  static dm::Ref<FreemodeManagerOnline> Instance;
  void SpawnPlayerOnline() override;
  void OnCreate() override;
};
