#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/display.h"
#include "app/options.h"
#include "content/content.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "state/AnalyticsManager.h"
#include "state/GameData.h"
#include "state/SceneData.h"

namespace {
// Ctrl+C or a stop from outside ends the frame loop, so the run still closes its store cleanly.
std::atomic<bool> g_stop{false};
void OnStopSignal(int) {
  g_stop = true;
}

std::string ContentBesideTheProgram() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "content";
  return (exe.parent_path() / "content").string();
}
}  // namespace

int RunGame(const AppOptions& opt) {
  using namespace dm;
  for (auto& kv : opt.settings) Settings::ParseAssignment(kv);
  if (opt.verbose) {
    // The session object switches the game's log off when it starts; this keeps it on.
    Settings::Set("app.verbose", "1");
    Log::SetEnabled(true);
  }
  const char* displayVar = std::getenv("DISPLAY");
  // Offscreen pictures run on the virtual clock like a headless run, with a picture.
  bool headless = opt.headless || opt.display.offscreen || !displayVar || !*displayVar;
  Application::SetHeadless(headless);
  Application::Configure(opt.dataDir, opt.profile);
  // The content travels with the program: the folder beside it, unless --content-dir says
  // otherwise.
  const std::string content = opt.contentDir.empty() ? ContentBesideTheProgram() : opt.contentDir;
  std::error_code ec;
  if (!std::filesystem::is_directory(content, ec)) {
    std::fprintf(stderr, "dentmoor: no content folder at '%s'%s\n", content.c_str(),
                 opt.contentDir.empty() ? " (beside the program); give --content-dir" : "");
    return 1;
  }
  Resources::SetContentRoot(content);
  Random::InitState(opt.seed);
  std::string why;
  if (!Prefs::Open(&why)) {
    std::fprintf(stderr, "dentmoor: %s\n", why.c_str());
    return 1;
  }
  if (headless && opt.session.mode == "race" && !opt.session.autopilot)
    std::printf(
        "session: nobody drives the player's car (a headless run without --autopilot): the bots "
        "race alone%s\n",
        opt.seconds >= 0 ? "" : " until the session gives up");

  Engine engine(headless ? MakeVirtualClock() : MakeRealClock());
  // The picture: a window on a desktop, the offscreen buffer when asked, nothing headless.
  std::unique_ptr<Display> display;
  if (opt.display.offscreen || !headless) {
    display = Display::Open(opt.display, !headless, why);
    if (!display && opt.display.offscreen) {
      std::fprintf(stderr, "dentmoor: --offscreen: %s\n", why.c_str());
      return 1;
    }
    if (!display) {
      std::fprintf(stderr, "dentmoor: no window (%s); the game runs headless\n", why.c_str());
      headless = true;
      Application::SetHeadless(true);
    }
  }
  if (display) engine.SetRenderer(display.get());
  // Sound with the window only: headless and offscreen runs stay silent.
  std::unique_ptr<AudioDevice> audio;
  if (display && display->isWindow() && Settings::GetBool("sound.enabled", true)) {
    audio = AudioDevice::Open(&why);
    if (audio)
      engine.AddFrameHook(audio.get());
    else
      std::fprintf(stderr, "dentmoor: no sound (%s)\n", why.c_str());
  }
  auto pump = [&] { return !display || !display->isWindow() || display->Pump(); };
  RegisterContent(engine);
  engine.sceneLoaded.Add([](const std::string& name) { std::printf("scene: %s\n", name.c_str()); });
  // Analytics stands before the first scene, so the start-up's events are counted.
  AnalyticsActivator::Activate();
  engine.LoadScene("Start");
  int status = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  bool windowClosed = false;
  auto interactive = [&] {
    while (!engine.quitRequested() && !g_stop) {
      if (!pump()) {
        windowClosed = true;
        break;
      }
      engine.Step();
    }
  };
  if (!opt.session.mode.empty()) {
    SessionOptions so = opt.session;
    so.beforeStep = [&] {
      if (g_stop) return false;
      if (pump()) return true;
      windowClosed = true;
      return false;
    };
    status = RunMatchSession(engine, so, stdout);
    // The player closing the window or stopping the run is no failure of the session.
    if (windowClosed || g_stop) status = 0;
    // In a window the game goes on from the results screen until the player closes it.
    if (display && display->isWindow() && !windowClosed && !g_stop) interactive();
  } else if (opt.seconds >= 0) {
    engine.RunFor(opt.seconds);
  } else if (headless) {
    // Headless without a time limit: start up into the menu, let it stand a moment, stop.
    const std::string menu = GameData::SceneData().sceneMenu.name;
    double menuSince = -1;
    const double limit = Settings::GetFloat("app.headless_seconds", 600);
    while (!engine.quitRequested() && engine.unscaledTime() < limit) {
      engine.Step();
      if (menuSince < 0 && engine.ActiveScene() == menu) menuSince = engine.unscaledTime();
      bool shotWaits = display && display->shotPending();
      if (menuSince >= 0 && engine.unscaledTime() - menuSince >= 1.0 && !shotWaits) break;
    }
    if (menuSince < 0 && !engine.quitRequested()) {
      std::fprintf(stderr, "dentmoor: the game never reached the menu\n");
      status = 1;
    }
  } else {
    interactive();
  }
  // Closing the window keeps the player's progress, as quitting from the pause does.
  if (windowClosed) GameData::Save();
  if (display && !opt.display.shot.empty() && (display->shotPending() || display->shotFailed())) {
    if (display->shotPending())
      std::fprintf(stderr, "dentmoor: the run ended before %.2f s of game time; no %s written\n",
                   opt.display.shotAt, opt.display.shot.c_str());
    status = 1;
  }
  auto& record = GameData::SavedValues();
  std::printf("record: money %d, experience %d, level %d, sessions %d\n", record.Money,
              record.TotalExp, GameData::Level(), GameData::SessionCount());
  Prefs::Save();
  Prefs::Close();
  return status;
}
