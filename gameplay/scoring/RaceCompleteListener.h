// Races the player finished.
#pragma once

#include "gameplay/modes/RaceManager.h"
#include "gameplay/scoring/EventCountListener.h"

class RaceCompleteListener : public EventCountListener {
 public:
  int count = 0;

 protected:
  // Both overrides return references, so the base works on this count and on RaceManager's static
  // event directly.
  int& Total() override { return count; }
  dm::Event<>& Source() override { return RaceManager::OnRaceComplete; }
};
