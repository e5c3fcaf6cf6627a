#include "state/SceneLoader.h"

#include "platform/engine.h"
#include "platform/tween.h"
#include "state/GameData.h"
#include "state/LoadingScreen.h"
#include "state/SessionData.h"

namespace {
bool g_neverSleep = false;
void ForgetNeverSleep() {
  g_neverSleep = false;
}
// A new engine starts before any scene load asked the screen to stay on.
[[maybe_unused]] const bool kResetRegistered = (dm::RegisterEngineReset(&ForgetNeverSleep), true);
}  // namespace

bool SceneLoader::ScreenNeverSleeps() {
  return g_neverSleep;
}

bool SceneLoader::LoadLevelByName(const std::string& sceneName) {
  g_neverSleep = true;
  dm::Time::SetTimeScale(1);
  GameData::SetVolumeToMixers();
  std::string name = sceneName.empty() ? dm::Engine::Get().ActiveScene() : sceneName;
  LoadingScreen* screen = LoadingScreen::Instance();
  if (!screen) {
    dm::Log::Alert("scene '" + name + "' can't load: this scene has no loading screen");
    return false;
  }
  // A refused load (one already running, an unknown scene) leaves the step and tweens alone.
  if (!screen->LoadLevelByName(name, true)) return false;
  dm::Time::SetFixedDeltaTime(0.02f);
  dm::Tween::KillAll();
  return true;
}

bool SceneLoader::LoadMenu() {
  const std::string& menu = GameData::SceneData().sceneMenu.name;
  // An empty name would reload the scene that asked for the menu, and the start scene asks
  // again on every load: without a menu scene the game stays where it is and says so.
  if (menu.empty()) {
    dm::Log::Alert("the scene catalogue 'Infos/ScenesData' names no menu scene (sceneMenu.name)");
    return false;
  }
  if (!LoadLevelByName(menu)) return false;
  dm::Time::SetFixedDeltaTime(0.01f);
  SessionData::Instance()->MultiplayerMode = false;
  return true;
}
