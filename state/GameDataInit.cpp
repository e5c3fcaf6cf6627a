#include "state/GameDataInit.h"

#include "platform/localization.h"
#include "state/GameConstants.h"
#include "state/GameData.h"
#include "state/SceneLoader.h"
#include "state/SessionData.h"

void GameDataInit::OnStart() {
  if (dm::Engine::Get().ActiveScene() != GameConstants::FirstSceneName ||
      GameData::ConsentAsked()) {
    Init();
    return;
  }
  // First launch: Russian for the languages nearest to it, then on without waiting.
  auto lang = dm::Device::systemLanguage();
  if (lang == dm::SystemLanguage::Russian || lang == dm::SystemLanguage::Ukrainian ||
      lang == dm::SystemLanguage::Belarusian)
    try {
      dm::Localization::SetLanguage("Russian");
    } catch (const dm::ContentError& e) {
      // A broken texts file is told; the start-up goes on and the keys show.
      dm::Log::Alert(e.what());
    }
  StartScreenStartButton();
}

void GameDataInit::Init() {
  SessionData* session = SessionData::Instance();
  if (!session->init) {
    session->Init();
    GameData::Init();
  }
  if (auto* m = managers.get()) m->SetActive(true);
}

void GameDataInit::StartScreenStartButton() {
  GameData::SetConsentAsked(true);
  if (auto* s = StartScreen.get()) s->SetActive(false);
  Init();
}

void GameDataInit::OpenPrivacyPolicy() {
  dm::Application::OpenURL(GameConstants::PrivacyPolicyURL());
}

void GameDataInit::AppQuit() {
  dm::Engine::Get().Quit();
}

void GameLoader::OnStart() {
  SceneLoader::LoadMenu();
}

void RegisterPrefabs::OnStart() {
  GameData::RegisterCarsForOnline();
}
