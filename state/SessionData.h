// The session object: the player's current choice carried from the menu into the match, the
// last match's results carried back, the session flags and the play-time counter. One
// component on a persistent object named "SessionData", created on first use.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "state/ModeData.h"

class SessionData : public dm::Component {
 public:
  enum class SingleMode { Race = 0, Freeride = 1, Derby = 2 };
  enum class MultiMode { Race = 0, Freeride = 1, Derby = 2 };
  enum class DerbyMode { Classic = 0, Deathmatch = 1 };
  enum class LastMenuState { MainPage = 0, Career = 1, Derby = 2, Online = 3 };

  // The session object; made on first use (needs a running engine).
  static SessionData* Instance();
  static bool Exists();

  bool DailyRewardWasShown = false;
  SingleMode singleMode = SingleMode::Freeride;
  MultiMode multiMode = MultiMode::Freeride;
  DerbyMode derbyMode = DerbyMode::Classic;
  int32_t expDrift = 0, expAir = 0, expCrush = 0;
  bool isPrem = false;
  bool isX2cash = false;
  bool isX2exp = false;
  float timeSinceStart = 0;
  float timeTarget = 0;
  bool isGameOn = false;
  bool isGameStarted = false;
  bool isAnyDailyDone = false;
  int32_t currentCoinReward = 0;
  int32_t currentExpReward = 0;
  int32_t currentTargetsRewards = 0;
  int32_t currentBank = 0;
  dm::Ref<dm::GameObject> currentScreen;
  bool isStartFromGarage = true;
  int32_t place = 0;
  int32_t kills = 0;
  bool isToSave = false;
  float oldExp = 0;
  int32_t oldLevel = 0;
  int32_t currentStage = 0;
  int32_t currentRace = 0;
  int32_t currentBiom = 0;
  ModeData* currentModeData = nullptr;
  int32_t botsCount = 7;
  std::vector<float> timeReqs = {1, 2, 3};
  std::vector<int> rewards = {1, 2, 3};
  std::vector<int> expRewards = {1, 2, 3};
  int32_t currentControlType = 0;
  dm::Vec2 OriginalScale;
  bool MultiplayerMode = false;
  int32_t playTimeSeconds = 0;
  bool init = false;
  LastMenuState lastMenuState = LastMenuState::MainPage;

  // The chosen race or map; looked up once from the selection and kept (null, with an error
  // line, when the selection names no catalogue entry).
  ModeData* CurrentModeData();
  // The session's start-up: boosters, advertising and notification services, the
  // no-internet popup when offline.
  void Init();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  dm::Routine PlayTime();
  static dm::Ref<SessionData> instance_;
  // A new engine starts without the last run's session object.
  static const bool engineResetRegistered_;
};
