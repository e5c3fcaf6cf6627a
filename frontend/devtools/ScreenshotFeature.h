// Developer keys, for the whole run: Q stops or restarts the game's time, E writes a
// screenshot of the main camera at the screen's size, R switches the kit's car camera above
// the main camera off or on.
#pragma once

#include <string>

#include "platform/engine.h"

class ScreenshotFeature : public dm::Component {
 public:
  std::string PauseButton = "q";
  std::string ScreenshotButton = "e";
  std::string DisableVehicleCamera = "r";

  // The file the next screenshot goes to: "<data folder>/../Screenshots/screen_<time>.png".
  static std::string ScreenshotPath();
  // Writes it; the path, or empty (with one error line) when it could not be written.
  static std::string TakeScreenshot();

  void OnCreate() override;
  void OnUpdate() override;
};
