// Races the player finished in first place.
#pragma once

#include "gameplay/modes/RaceManager.h"
#include "gameplay/scoring/EventCountListener.h"

class FirstPlaceListener : public EventCountListener {
 public:
  int count = 0;

 protected:
  int& Total() override { return count; }
  dm::Event<>& Source() override { return RaceManager::OnFirst; }
};
