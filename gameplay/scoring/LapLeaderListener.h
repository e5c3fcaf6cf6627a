// Laps the player completed in first place.
#pragma once

#include "gameplay/modes/RaceManager.h"
#include "gameplay/scoring/EventCountListener.h"

class LapLeaderListener : public EventCountListener {
 public:
  int count = 0;

 protected:
  int& Total() override { return count; }
  dm::Event<>& Source() override { return RaceManager::OnLapLeader; }
};
