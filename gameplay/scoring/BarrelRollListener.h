// A counter of barrel rolls; it does nothing yet and is not one of the listeners.
#pragma once

#include "platform/engine.h"

class BarrelRollListener : public dm::Component {
 public:
  void OnStart() override {}
  void OnUpdate() override {}
};
