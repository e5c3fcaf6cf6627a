// The garage screen. Only what the shared tiles already call is here; the screen itself is
// built with the garage.
#pragma once

#include "platform/engine.h"

class GarageManager : public dm::Component {
 public:
  // The scene's garage, when it has one.
  static dm::Ref<GarageManager> Instance;
  void OnCreate() override;
  // Refreshes the buy buttons for the car on show.
  void UpdateBtns() {}
};
