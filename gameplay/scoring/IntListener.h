// The listeners whose total is a whole count. A value given as a float (a restored progress, an
// event's amount) counts as that value + 0.1, truncated: a stored 2.95 is 3, 2.89 is 2.
#pragma once

#include "gameplay/scoring/Listener.h"

class IntListener : public Listener {
 public:
  float GetValue() override { return static_cast<float>(Total()); }
  void SetValue(float v) override { Total() = TruncToInt(v + 0.1f); }
  // Adds val (by the rule above) and publishes the new count.
  void AddValue(float val) {
    Total() += TruncToInt(val + 0.1f);
    InvokeValueAdded(static_cast<float>(Total()));
  }
  // Counts one and publishes.
  void AddValue() { AddValue(1); }

  // The first frame publishes the count, so an owner that restored it sees it once.
  void OnStart() override { InvokeValueAdded(static_cast<float>(Total())); }

 protected:
  // The kind's own named count.
  virtual int& Total() = 0;
};
