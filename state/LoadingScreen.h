// The loading overlay of a scene: loads the next scene asynchronously and lets it become active
// once the load has passed 0.8 of its progress and the session object is initialised.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"

class LoadingScreen : public dm::Component {
 public:
  // The loading screen of the current scene.
  static LoadingScreen* Instance();

  std::string SceneName;
  dm::Ref<dm::GameObject> loadingScreen;  // the overlay
  float fill = 0;                         // the progress bar's fill, 0 to 1
  bool Busy = false;
  dm::RoutineHandle fakeProgressCoroutine;

  // Starts a gated load; ignored (false) while Busy or for a scene that cannot load.
  bool LoadLevelByName(const std::string& sceneName, bool withLoadShowAnim = true);
  void ShowLoadingScreen();
  void HideLoadingScreen();
  void StartFakeProgress();
  void StopFakeProgress();
  bool OverlayShown() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  dm::Routine LoadRoutine();
  dm::Routine FakeProgress();
  static dm::Ref<LoadingScreen> instance_;
  // A new engine starts without the last run's loading screen.
  static const bool engineResetRegistered_;
};
