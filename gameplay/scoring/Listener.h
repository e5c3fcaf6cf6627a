// Base of every counter that bonus targets and daily quests measure. A listener counts one thing
// the player does and publishes its running total through the one shared event; the owners (the
// match's bonus targets, the daily quests) look the listener up in their own lists. Deactivating
// a listener's object stops its counting.
#pragma once

#include <functional>

#include "platform/engine.h"
#include "platform/vehicle.h"

class Listener : public dm::Component {
 public:
  using onValueAdded = std::function<void(Listener*, float)>;
  // Every listener's new total, right after it changed (and once on its first frame).
  static dm::Event<Listener*, float> OnValueAdded;

  virtual float GetValue() { return 1.0f; }
  virtual void SetValue(float /*val*/) {}
  void InvokeValueAdded(float val);

  // The car the frame-driven kinds look at: the player's active vehicle, or null.
  static dm::VehicleController* PlayerCar();
  // A stored or published float as a whole count: truncated toward zero, NaN as 0, and held
  // inside the int range (a stored progress comes from the preference file).
  static int TruncToInt(float v);
};
