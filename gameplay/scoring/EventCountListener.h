// An int listener that counts each raise of one static event without arguments, while enabled.
#pragma once

#include "gameplay/scoring/IntListener.h"

class EventCountListener : public IntListener {
 public:
  void OnEnable() override {
    token_ = Source().Add(this, [this] { AddValue(); });
  }
  void OnDisable() override { Source().Remove(token_); }

 protected:
  virtual dm::Event<>& Source() = 0;

 private:
  dm::EventToken token_ = 0;
};
