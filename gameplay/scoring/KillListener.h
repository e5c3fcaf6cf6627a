// Cars wrecked with the player's car as their last attacker.
#pragma once

#include "gameplay/car/CarHealth.h"
#include "gameplay/scoring/EventCountListener.h"

class KillListener : public EventCountListener {
 public:
  int totalKills = 0;

 protected:
  int& Total() override { return totalKills; }
  dm::Event<>& Source() override { return CarHealth::OnWrecked; }
};
