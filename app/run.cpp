#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "content/content.h"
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
  const char* display = std::getenv("DISPLAY");
  bool headless = opt.headless || !display || !*display;
  Application::SetHeadless(headless);
  Application::Configure(opt.dataDir, opt.profile);
  if (!opt.contentDir.empty()) Resources::SetContentRoot(opt.contentDir);
  Random::InitState(opt.seed);
  if (!Application::EnsureDataFolder()) return 1;
  if (!Prefs::Open()) return 1;

  Engine engine(headless ? MakeVirtualClock() : MakeRealClock());
  RegisterContent(engine);
  engine.sceneLoaded.Add([](const std::string& name) { std::printf("scene: %s\n", name.c_str()); });
  // Analytics stands before the first scene, so the start-up's events are counted.
  AnalyticsActivator::Activate();
  engine.LoadScene("Start");
  int status = 0;
  if (!opt.session.mode.empty()) {
    status = RunMatchSession(engine, opt.session, stdout);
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
      if (menuSince >= 0 && engine.unscaledTime() - menuSince >= 1.0) break;
    }
    if (menuSince < 0 && !engine.quitRequested()) {
      std::fprintf(stderr, "dentmoor: the game never reached the menu\n");
      status = 1;
    }
  } else {
    std::fprintf(stderr,
                 "dentmoor: no picture is drawn yet; the game runs on the real clock until "
                 "Ctrl+C\n");
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    while (!engine.quitRequested() && !g_stop) engine.Step();
  }
  auto& record = GameData::SavedValues();
  std::printf("record: money %d, experience %d, level %d, sessions %d\n", record.Money,
              record.TotalExp, GameData::Level(), GameData::SessionCount());
  Prefs::Save();
  Prefs::Close();
  return status;
}
