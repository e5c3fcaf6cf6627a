// Put on a screen object that belongs to online play only: offline it goes as the scene starts.
#pragma once

#include "platform/engine.h"

class DisableIfOffline : public dm::Component {
 public:
  void OnCreate() override;
};
