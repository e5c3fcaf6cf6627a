/*
 * Keeps one session component, made by the first Instance() call and shared through instance_
 * until it is destroyed or the engine is reset. Creation sets the starting state, the start step
 * launches the play-time counter, and Init is a separate call that brings up the services.
 * CurrentModeData turns the mode, stage and race numbers into a catalogue entry and remembers it.
 */
#include "state/SessionData.h"

#include "platform/ads.h"
#include "platform/notifications.h"
#include "state/AnalyticsManager.h"
#include "state/GameData.h"
#include "state/GameHooks.h"

dm::Ref<SessionData> SessionData::instance_;
const bool SessionData::engineResetRegistered_ =
    (dm::RegisterEngineReset([] { instance_.reset(); }), true);

SessionData* SessionData::Instance() {
  if (!instance_) {
    dm::GameObject* go = dm::CreateObject("SessionData");
    dm::MakePersistent(go);
    instance_ = go->AddComponent<SessionData>();
  }
  return instance_.get();
}

bool SessionData::Exists() {
  return static_cast<bool>(instance_);
}

void SessionData::OnCreate() {
  MultiplayerMode = false;
  lastMenuState = LastMenuState::MainPage;
  init = false;
  OriginalScale =
      dm::Vec2(static_cast<float>(dm::Screen::width()), static_cast<float>(dm::Screen::height()));
  // The game's log is quiet from here on; alerts for bad input still show. A run asked to
  // explain itself (--verbose) keeps it.
  if (!dm::Settings::GetBool("app.verbose", false)) dm::Log::SetEnabled(false);
}

void SessionData::OnStart() {
  playTimeSeconds = 0;
  StartRoutine(PlayTime());
}

void SessionData::OnDestroy() {
  // Another SessionData component being destroyed must not clear the registered one.
  if (instance_.get() == this) instance_.reset();
}

dm::Routine SessionData::PlayTime() {
  while (true) {
    co_await dm::WaitForRealSeconds(1);
    ++playTimeSeconds;
    AnalyticsManager::PlaySeconds(playTimeSeconds);
  }
}

// Once found, the entry is returned even if the selection changes, until currentModeData is set to
// null. A failed lookup is not remembered, so the next call tries again.
ModeData* SessionData::CurrentModeData() {
  if (currentModeData) return currentModeData;
  auto& modes = GameData::ModesData().modes;
  int mode = static_cast<int>(singleMode);
  // The order matters: each index is checked before it is used to reach the next list.
  if (mode < 0 || mode >= static_cast<int>(modes.size()) || currentStage < 0 ||
      currentStage >= static_cast<int>(modes[mode].stages.size()) || currentRace < 0 ||
      currentRace >= static_cast<int>(modes[mode].stages[currentStage].modesDatas.size())) {
    dm::Log::Error("WTF mode: no map at [" + std::to_string(mode) + "][" +
                   std::to_string(currentStage) + "][" + std::to_string(currentRace) + "]");
    return nullptr;
  }
  currentModeData = &modes[mode].stages[currentStage].modesDatas[currentRace];
  return currentModeData;
}

void SessionData::Init() {
  isX2cash = true;
  isX2exp = true;
  dm::Ads::Initialize([](bool) {});
  dm::Notifications::Initialize();
  init = true;
  if (!GameData::CheckInternetAvailability() && GameHooks::openNoInternetPopup)
    GameHooks::openNoInternetPopup();
}
