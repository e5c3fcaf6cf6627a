#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "content/content.h"
#include "platform/engine.h"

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
  engine.LoadScene("Start");
  if (opt.seconds >= 0) {
    engine.RunFor(opt.seconds);
  } else {
    while (!engine.quitRequested()) engine.Step();
  }
  Prefs::Save();
  Prefs::Close();
  return 0;
}
