// Photo mode as the match's own logic reaches it: a wreck of the player's car closes it. Photo
// mode is the HUD's (PhotoModePanel), which stands on the match, so the match declares this.
#pragma once

#include "platform/engine.h"

class MatchPhotoMode : public dm::Component {
 public:
  // The scene's photo mode, set when it is created.
  static dm::Ref<MatchPhotoMode> Current;

  // Closes the panel when it is open, and the pause under it.
  virtual void HidePanelAfterDeath() = 0;
};
