// Base of every counter that bonus targets and daily quests measure.
#pragma once

#include "platform/engine.h"

class Listener : public dm::Component {
 public:
  using onValueAdded = std::function<void(Listener*, float)>;
  static dm::Event<Listener*, float> OnValueAdded;

  virtual float GetValue() { return 1.0f; }
  virtual void SetValue(float /*val*/) {}
  void InvokeValueAdded(float val);
};
