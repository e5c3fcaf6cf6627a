// A brake caliper: hidden at graphics quality 1 or less (it is a detail only the higher ones draw).
#pragma once

#include "platform/engine.h"

class BrakeCaliper : public dm::Component {
 public:
  void OnStart() override;
};
