// The online free-ride manager.
#pragma once

#include "platform/engine.h"

class FreemodeManagerOnline : public dm::Component {
 public:
  static dm::Ref<FreemodeManagerOnline> Instance;
  void SpawnPlayerOnline();
  void OnCreate() override;
};
