// The start-up scene, the menu scene's state objects and the loading overlay.
#include "content/state_content.h"

#include "content/menu_content.h"
#include "gameplay/scoring/QuestsManager.h"
#include "platform/engine.h"
#include "state/GameData.h"
#include "state/GameDataInit.h"
#include "state/LoadFailureNotice.h"
#include "state/LoadingScreen.h"
#include "state/MusicManager.h"
#include "state/Settings.h"
#include "state/SocialAnalyticsProvider.h"

namespace {

void BuildStartScene() {
  dm::BuildBatch batch;
  dm::GameObject* managers = dm::CreateObject("Managers");
  managers->SetActive(false);
  // The first-launch screen is hidden in the frame it would show (the start-up records the
  // consent at once), so it starts hidden and a later launch never shows it either.
  dm::GameObject* startScreen = dm::CreateObject("StartScreen");
  startScreen->SetActive(false);
  dm::GameObject* boot = dm::CreateObject("GameStart");
  auto* init = boot->AddComponent<GameDataInit>();
  init->managers = managers;
  init->StartScreen = startScreen;
  boot->AddComponent<GameLoader>();
  boot->AddComponent<RegisterPrefabs>();
  boot->AddComponent<SocialAnalyticsProvider>();
  BuildLoadingScreen();
}

}  // namespace

dm::GameObject* BuildLoadingScreen() {
  dm::GameObject* go = dm::CreateObject("LoadingScreen");
  dm::GameObject* overlay = dm::CreateObject("Overlay", &go->transform());
  overlay->SetActive(false);
  auto* screen = go->AddComponent<LoadingScreen>();
  screen->loadingScreen = overlay;
  return go;
}

void BuildMenuStateObjects() {
  BuildLoadingScreen();
  dm::GameObject* music = dm::CreateObject("MusicManager");
  auto* m = music->AddComponent<MusicManager>();
  m->menuTracks = {"menu_theme_1", "menu_theme_2"};
  m->gameTracks = {"game_track_1", "game_track_2", "game_track_3"};
  dm::GameObject* panel = dm::CreateObject("SettingsPanel");
  auto* settings = panel->AddComponent<Settings>();
  for (int i = 0; i < 3; ++i) {
    dm::GameObject* c = dm::CreateObject("Control" + std::to_string(i), &panel->transform());
    c->SetActive(false);
    settings->controls.push_back(c);
  }
  panel->SetActive(false);
  dm::CreateObject("RecordNotice")->AddComponent<LoadFailureNotice>();
  dm::CreateObject("QuestsManager")->AddComponent<QuestsManager>();
}

void RegisterStateContent(dm::Engine& engine) {
  engine.RegisterScene({"Start", BuildStartScene, 0.02f});
  engine.RegisterTemplate("UI/LoadingScreen", [] { return BuildLoadingScreen(); });

  const std::string menu = GameData::SceneData().sceneMenu.name;
  if (!menu.empty() && !engine.HasScene(menu))
    engine.RegisterScene({menu,
                          [] {
                            dm::BuildBatch batch;
                            BuildMenuStateObjects();
                            BuildMenuScreen();
                          },
                          0.01f});
}
