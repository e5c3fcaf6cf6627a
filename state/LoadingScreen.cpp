/*
 * Swaps scenes behind an overlay: LoadLevelByName checks the request and starts LoadRoutine, which
 * holds the new scene back until its gate opens, while FakeProgress moves the bar by time and not
 * by real progress. Busy is set for the whole load and turns away further requests until it ends.
 */
#include "state/LoadingScreen.h"

#include "state/SessionData.h"

dm::Ref<LoadingScreen> LoadingScreen::instance_;
const bool LoadingScreen::engineResetRegistered_ =
    (dm::RegisterEngineReset([] { instance_.reset(); }), true);

LoadingScreen* LoadingScreen::Instance() {
  return instance_.get();
}

void LoadingScreen::OnCreate() {
  instance_ = this;
  Busy = false;
}

void LoadingScreen::OnDestroy() {
  // A newer screen may already hold the slot, so only the current owner empties it.
  if (instance_.get() == this) instance_.reset();
}

bool LoadingScreen::LoadLevelByName(const std::string& sceneName, bool /*withLoadShowAnim*/) {
  if (Busy) return false;
  std::string name = sceneName.empty() ? dm::Engine::Get().ActiveScene() : sceneName;
  // Tested before Busy is set, so a refused name leaves no overlay and no lock behind.
  if (!dm::Engine::Get().HasScene(name)) {
    dm::Log::Alert("unknown scene '" + name + "'");
    return false;
  }
  Busy = true;
  SceneName = name;
  dm::Time::SetTimeScale(1);
  ShowLoadingScreen();
  StartRoutine(LoadRoutine());
  return true;
}

dm::Routine LoadingScreen::LoadRoutine() {
  co_await dm::EndOfFrame();
  std::shared_ptr<dm::AsyncLoad> op = dm::Engine::Get().LoadSceneAsync(SceneName);
  // No load began, so the overlay and Busy are undone and a later request can pass.
  if (!op) {
    HideLoadingScreen();
    Busy = false;
    co_return;
  }
  op->allowSceneActivation = false;
  // Activation happens in the engine at the end of a frame; this object goes with the old
  // scene then, so the new scene's loading screen takes over.
  while (true) {
    co_await dm::EndOfFrame();
    if (op->isDone) {
      HideLoadingScreen();
      Busy = false;
      co_return;
    }
    if (op->progress > 0.8f && SessionData::Instance()->init) {
      // Being above 0.75, this also ends FakeProgress at its next wake.
      fill = 1;
      op->allowSceneActivation = true;
    }
  }
}

void LoadingScreen::ShowLoadingScreen() {
  if (auto* o = loadingScreen.get()) o->SetActive(true);
  StartFakeProgress();
}

void LoadingScreen::HideLoadingScreen() {
  if (auto* o = loadingScreen.get()) o->SetActive(false);
  StopFakeProgress();
}

bool LoadingScreen::OverlayShown() const {
  auto* o = loadingScreen.get();
  return o && o->activeSelf();
}

void LoadingScreen::StartFakeProgress() {
  if (fakeProgressCoroutine) return;
  fill = 0;
  fakeProgressCoroutine = StartRoutine(FakeProgress());
}

void LoadingScreen::StopFakeProgress() {
  if (fakeProgressCoroutine) StopRoutine(fakeProgressCoroutine);
  fakeProgressCoroutine = {};
}

// About 150 steps of 0.15 s, so some 23 seconds of real time, whatever the time scale.
dm::Routine LoadingScreen::FakeProgress() {
  // Creeps to just above 0.75; the bar jumps to full when the scene may activate.
  while (fill <= 0.75f) {
    fill += 0.005f;
    co_await dm::WaitForRealSeconds(0.15f);
  }
  fakeProgressCoroutine = {};
}
