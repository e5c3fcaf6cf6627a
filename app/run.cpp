#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/options.h"
#include "content/content.h"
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
  const char* display = std::getenv("DISPLAY");
  bool headless = opt.headless || !display || !*display;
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
