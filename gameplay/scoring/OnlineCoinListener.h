// Online coins the player collected.
#pragma once

#include "gameplay/modes/OnlineFreeRide.h"
#include "gameplay/scoring/EventCountListener.h"

// Supplies just the counter and the event; the base class subscribes and adds one for each raise.
class OnlineCoinListener : public EventCountListener {
 public:
  int totalCoins = 0;

 protected:
  int& Total() override { return totalCoins; }
  dm::Event<>& Source() override { return OnlineFreeRide::OnOnlineCoinCollected; }
};
