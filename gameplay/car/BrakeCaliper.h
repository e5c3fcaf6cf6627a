// A brake caliper: hidden at the low graphics qualities.
#pragma once

#include "platform/engine.h"

class BrakeCaliper : public dm::Component {
 public:
  void OnStart() override;
};
