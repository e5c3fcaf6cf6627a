// A float listener that adds each value of one static float event, while enabled.
#pragma once

#include "gameplay/scoring/FloatListener.h"

class FloatEventListener : public FloatListener {
 public:
  void OnEnable() override {
    token_ = Source().Add(this, [this](float v) { AddValue(v); });
  }
  void OnDisable() override { Source().Remove(token_); }

 protected:
  virtual dm::Event<float>& Source() = 0;

 private:
  dm::EventToken token_ = 0;
};
