#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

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
void OnStopSignal(int) { g_stop = true; }
}  // namespace

int RunGame(const AppOptions& opt) {
  using namespace dm;
  for (auto& kv : opt.settings) Settings::ParseAssignment(kv);
  const char* displayVar = std::getenv("DISPLAY");
  // Offscreen pictures run on the virtual clock like a headless run, with a picture.
  bool headless = opt.headless || opt.display.offscreen || !displayVar || !*displayVar;
  Application::SetHeadless(headless);
  Application::Configure(opt.dataDir, opt.profile);
  if (!opt.contentDir.empty()) Resources::SetContentRoot(opt.contentDir);
  Random::InitState(opt.seed);
  if (!Application::EnsureDataFolder()) return 1;
  if (!Prefs::Open()) return 1;

  Engine engine(headless ? MakeVirtualClock() : MakeRealClock());
  // The picture: a window on a desktop, the offscreen buffer when asked, nothing headless.
  std::unique_ptr<Display> display;
  if (opt.display.offscreen || !headless) {
    std::string why;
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
    std::string why;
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
