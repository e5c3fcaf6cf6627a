// The game's picture: a window, or an offscreen buffer that takes one shot at a game time.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"

namespace dm {
class RenderServer;
}

struct DisplayOptions {
  bool offscreen = false;
  std::string shot;    // PNG file to write, empty for none
  double shotAt = -1;  // game seconds; < 0: the first frame
  int width = 1280, height = 720;
  bool sizeGiven = false;
};

// One command-line option of the display at argv[i] (moving i past its value): 1 taken,
// 0 bad (error set), -1 not a display option.
int ParseDisplayOption(int argc, char** argv, int& i, DisplayOptions& out, std::string& error);
// Options that don't go together; false with error.
bool CheckDisplayOptions(const DisplayOptions& d, bool headless, std::string& error);

class Display final : public dm::Renderer {
 public:
  // A window when `window`, else the offscreen buffer; null with error when it can't open.
  static std::unique_ptr<Display> Open(const DisplayOptions& opt, bool window, std::string& error);
  ~Display() override;

  // Draws the frame; takes the shot when its time has come. Offscreen, nothing is drawn after
  // the shot: the run goes on at full speed to its end.
  void Render() override;
  // Window events; false once the window was closed.
  bool Pump();
  bool isWindow() const { return window_; }
  bool shotPending() const { return !opt_.shot.empty() && !shotDone_; }
  bool shotFailed() const { return shotFailed_; }
  dm::RenderServer& server() { return *server_; }

 private:
  Display() = default;
  DisplayOptions opt_;
  bool window_ = false;
  bool shotDone_ = false, shotFailed_ = false;
  std::unique_ptr<dm::RenderServer> server_;
};
