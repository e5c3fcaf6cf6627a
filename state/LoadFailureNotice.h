// Tells the player, once the menu stands, what the start-up found about the saved data: the
// stored record could not be read (it was kept aside and a fresh record is in use), or the key
// file was not a key and a new one was made. Sits in the menu scene.
#pragma once

#include "platform/engine.h"

class LoadFailureNotice : public dm::Component {
 public:
  // True once the player was told (through the failure popup, or the alert line when the menu
  // has no popup hub yet).
  bool told = false;
  void OnStart() override;
};
