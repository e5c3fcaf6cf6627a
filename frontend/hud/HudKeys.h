// The match's keyboard shortcuts on a desktop: each key presses the HUD button a player would
// tap, and only while that button is shown (R during the countdown does nothing, as the hidden
// reset button would not). R resets the car, C changes the camera, Esc opens the pause, closes
// it again, or leaves photo mode.
#pragma once

#include "platform/engine.h"

class CustomButton;

class HudKeys : public dm::Component {
 public:
  dm::Ref<CustomButton> reset, camera, pause, resume, closePhoto;

  void OnUpdate() override;
};
