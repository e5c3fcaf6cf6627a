// Speed-line strips the player's car crossed.
#pragma once

#include "gameplay/scoring/EventCountListener.h"
#include "gameplay/world/SpeedLine.h"

// Supplies the base class with the event to hear and the counter to raise, holding no logic
// itself.
class SpeedLineListener : public EventCountListener {
 public:
  int totalLines = 0;

 protected:
  int& Total() override { return totalLines; }
  dm::Event<>& Source() override { return SpeedLine::OnSpeedLineTouched; }
};
