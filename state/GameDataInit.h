// The first scene's start-up: the first-launch step, then the session object and the data hub
// once per process; and the two helpers beside it that load the menu and register the cars.
#pragma once

#include "platform/engine.h"

class GameDataInit : public dm::Component {
 public:
  dm::Ref<dm::GameObject> managers;     // the persistent managers, activated after start-up
  dm::Ref<dm::GameObject> StartScreen;  // the first-launch screen

  void Init();
  void StartScreenStartButton();
  void OpenPrivacyPolicy();
  void AppQuit();

  void OnStart() override;
};

class GameLoader : public dm::Component {
 public:
  void OnStart() override;
};

class RegisterPrefabs : public dm::Component {
 public:
  void OnStart() override;
};
