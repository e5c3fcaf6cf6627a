// Put on a screen object that belongs to offline play only: online it goes as the scene starts.
#pragma once

#include "platform/engine.h"

class DisableIfMultiplier : public dm::Component {
 public:
  void OnCreate() override;
};
