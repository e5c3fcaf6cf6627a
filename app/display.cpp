/*
 * Turns the command line's picture options into a DisplayOptions, opens a render server from it
 * and draws the engine's frames. The parser takes one option at a time, so conflicts between
 * options wait for CheckDisplayOptions once all are read. Open does not register the Display with
 * the engine; its caller does, and the destructor undoes it.
 */
#include "app/display.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "platform/render.h"

int ParseDisplayOption(int argc, char** argv, int& i, DisplayOptions& out, std::string& error) {
  std::string a = argv[i];
  auto value = [&](std::string& v) {
    if (i + 1 >= argc) {
      error = a + " needs a value";
      return false;
    }
    v = argv[++i];
    return true;
  };
  std::string v;
  if (a == "--offscreen") {
    out.offscreen = true;
  } else if (a == "--shot") {
    if (!value(out.shot)) return 0;
    if (out.shot.empty()) {
      error = "--shot needs a file name";
      return 0;
    }
  } else if (a == "--shot-at") {
    if (!value(v)) return 0;
    // The same numbers of seconds as --seconds takes.
    double d;
    if (!ParseSeconds(v, d) || d < 0 || d > kMaxSeconds) {
      error = "--shot-at needs a number of seconds from 0 to " +
              std::to_string(static_cast<long long>(kMaxSeconds)) + ", not '" + v + "'";
      return 0;
    }
    out.shotAt = d;
  } else if (a == "--size") {
    if (!value(v)) return 0;
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // Exactly three conversions must succeed: 640x480 gives 3, 640x gives 2, and 640x480p gives 4
    // because extra catches the trailing letter. out is written only after the checks, so a
    // refused size leaves the earlier one.
    if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') ||
        w < 16 || h < 16 || w > 8192 || h > 8192) {
      error = "--size needs WIDTHxHEIGHT from 16x16 to 8192x8192, not '" + v + "'";
      return 0;
    }
    out.width = w;
    out.height = h;
    out.sizeGiven = true;
  } else {
    return -1;
  }
  return 1;
}

bool CheckDisplayOptions(const DisplayOptions& d, bool headless, std::string& error) {
  if (d.offscreen && headless) {
    error = "--headless draws nothing and --offscreen draws: give one of them";
    return false;
  }
  // A shotAt of 0 or more means the option was given: the default is -1 and the parser refuses
  // negative times.
  if (d.shotAt >= 0 && d.shot.empty()) {
    error = "--shot-at says when to take the picture: give --shot FILE.png too";
    return false;
  }
  if (!d.shot.empty() && headless) {
    error = "--headless draws nothing, so it takes no --shot (use --offscreen)";
    return false;
  }
  return true;
}

std::unique_ptr<Display> Display::Open(const DisplayOptions& opt, bool window, std::string& error) {
  dm::RenderOptions ro;
  ro.backend = window ? dm::RenderBackend::Window : dm::RenderBackend::Offscreen;
  ro.width = opt.width;
  ro.height = opt.height;
  std::unique_ptr<Display> d(new Display());
  d->server_ = dm::RenderServer::Create(ro, &error);
  if (!d->server_) return nullptr;
  d->opt_ = opt;
  d->window_ = window;
  dm::Log::Info("render: " + d->server_->DeviceName());
  return d;
}

Display::~Display() {
  // Another renderer may have been set since, and that one must stay.
  if (dm::Engine::Exists() && dm::Engine::Get().renderer() == this)
    dm::Engine::Get().SetRenderer(nullptr);
}

void Display::Render() {
  // The small margin takes up rounding in the engine's clock: at 1.9999999999 s a shot for 2 s is
  // already due.
  bool due = shotPending() && dm::Engine::Get().time() + 1e-9 >= opt_.shotAt;
  if (!window_ && !opt_.shot.empty() && shotDone_) return;
  server_->Render();
  if (!due) return;
  // Set before the write, so a failed write is not tried again on the next frame.
  shotDone_ = true;
  std::string why;
  if (dm::Png::Write(opt_.shot, server_->ReadFrame(), &why)) {
    std::fprintf(stderr, "dentmoor: wrote %s at %.2f s of game time\n", opt_.shot.c_str(),
                 dm::Engine::Get().time());
  } else {
    shotFailed_ = true;
    std::fprintf(stderr, "dentmoor: %s\n", why.c_str());
  }
}

bool Display::Pump() {
  return server_->PumpEvents();
}
