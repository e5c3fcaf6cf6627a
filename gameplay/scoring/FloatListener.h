// The listeners whose total is a float: it is set, added to and published as it stands.
#pragma once

#include "gameplay/scoring/Listener.h"

class FloatListener : public Listener {
 public:
  float GetValue() override { return Total(); }
  void SetValue(float v) override { Total() = v; }
  // Adds val and publishes the new total.
  void AddValue(float val) {
    Total() += val;
    InvokeValueAdded(Total());
  }

  // The first frame publishes the total unchanged, so an owner that restored it sees it once.
  void OnStart() override { AddValue(0); }

 protected:
  // The kind's own named total.
  virtual float& Total() = 0;
};
