// The free-ride manager: the open map with its coins.
#pragma once

#include "platform/engine.h"

class MatchHud;

class FreemodeManager : public dm::Component {
 public:
  static dm::Ref<FreemodeManager> Instance;
  dm::Ref<MatchHud> gui;
  void OnCreate() override;
};
