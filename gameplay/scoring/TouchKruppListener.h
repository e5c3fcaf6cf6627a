// Hits the player's car took from the excavator's wheel.
#pragma once

#include "gameplay/scoring/EventCountListener.h"
#include "gameplay/world/KruppSaw.h"

class TouchKruppListener : public EventCountListener {
 public:
  int totalTouches = 0;

 protected:
  int& Total() override { return totalTouches; }
  dm::Event<>& Source() override { return KruppSaw::OnKrupp; }
};
