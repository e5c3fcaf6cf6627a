// A listener for driving in another car's slipstream; it counts nothing yet.
#pragma once

#include "gameplay/scoring/Listener.h"
#include "gameplay/scoring/SlipStreamer.h"

class SlipStreamListener : public Listener {
 public:
  dm::Ref<SlipStreamer> slipStreamer;
  void AddSlipStreamerOnCar() {}
};
