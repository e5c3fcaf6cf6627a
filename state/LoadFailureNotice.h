// Tells the player, once the menu stands, that the stored record could not be read (it was
// kept aside and a fresh record is in use). Sits in the menu scene.
#pragma once

#include "platform/engine.h"

class LoadFailureNotice : public dm::Component {
 public:
  // True once the player was told (through the failure popup, or the alert line when the menu
  // has no popup hub yet).
  bool told = false;
  void OnStart() override;
};
