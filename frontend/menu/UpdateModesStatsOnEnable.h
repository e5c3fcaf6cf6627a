// On the mode page: its summary lines are refreshed whenever the page is shown.
#pragma once

#include "platform/engine.h"

class UpdateModesStatsOnEnable : public dm::Component {
 public:
  void OnEnable() override;
};
