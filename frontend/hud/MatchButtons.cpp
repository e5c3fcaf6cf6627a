/*
 * Handles the clicks of the match screen's small buttons, mostly by passing them on to the HUD
 * controller, MatchLinks or the vehicle scene. The start button also runs a timer that presses it
 * if the player does not. The reset and slow-motion buttons poll each frame, one to follow the
 * car's state and the other to run down its time.
 */
#include "frontend/hud/MatchButtons.h"

#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/MatchLinks.h"
#include "frontend/hud/PlayStartPanel.h"
#include "platform/vehicle.h"
#include "state/AnalyticsManager.h"
#include "state/GameConstants.h"
#include "state/SessionData.h"

// --- Start -----------------------------------------------------------------------------------

float ButtonStart::AutoStartSeconds() {
  // A scene without fly-over waypoints has no fly-over to sit through: it waits as long as for
  // a single waypoint.
  int n = MatchLinks::FlyOverWaypointCount();
  // The count is -1 without waypoints, giving 3 seconds; 4 waypoints give 12, and a waypoint list
  // that exists but is empty gives 0.
  return 3.0f * static_cast<float>(n < 0 ? 1 : n);
}

void ButtonStart::OnStart() {
  autoStart_ = StartRoutine(AutoStart());
}

dm::Routine ButtonStart::AutoStart() {
  co_await dm::WaitForRealSeconds(AutoStartSeconds());
  // Cleared first so that TapToStart does not try to stop the very routine that is calling it.
  autoStart_ = {};
  TapToStart();
}

void ButtonStart::TapToStart() {
  // The pending timer is cancelled before the refusal check, so after a refused tap only another
  // tap can start the match from here.
  if (autoStart_) StopRoutine(autoStart_);
  autoStart_ = {};
  // The panel told the player why when it was set up.
  if (PlayStartPanel::Instance && PlayStartPanel::Instance->startRefused()) return;
  if (InGameGUI::Instance) InGameGUI::Instance->StartGame();
  MatchLinks::TapToStarted();
  if (PlayStartPanel::Instance) PlayStartPanel::Instance->TapToStart();
}

// --- Reset -----------------------------------------------------------------------------------

void ButtonResetCar::OnCreate() {
  boxCollider = GetComponent<dm::ui::HitArea>();
  mySprite = GetComponent<dm::ui::Sprite>();
}

void ButtonResetCar::OnUpdate() {
  dm::VehicleController* car = MatchLinks::PlayerCar();
  if (!car) return;
  // Either condition both fades the sprite and switches off the hit area, so the look matches
  // whether a tap can land.
  bool blocked = car->manualResetOnCooldown || car->airtimeNow;
  if (boxCollider) boxCollider->SetEnabled(!blocked);
  if (mySprite) mySprite->SetAlpha(blocked ? GameConstants::fadedAlpha : 1.0f);
}

void ButtonResetCar::ResetPlayerCar() {
  MatchLinks::RespawnCar();
}

// --- Slow motion -----------------------------------------------------------------------------

void ButtonSlowMo::OnCreate() {
  if (SessionData::Instance()->MultiplayerMode) {
    dm::Destroy(gameObject());
    return;
  }
  _slowMoActive = false;
}

void ButtonSlowMo::Show(bool on) {
  if (slowMoImageActive) {
    slowMoImageActive->SetEnabled(on);
    if (on) slowMoImageActive->SetFillAmount(1);
  }
  _slowMoActive = on;
}

void ButtonSlowMo::ToggleSlowMo() {
  // The engine's clock decides, not _slowMoActive: a click at any scale other than 0.2 turns slow
  // motion on.
  if (dm::Time::timeScale() == 0.2f) {
    dm::Time::SetTimeScale(1);
    Show(false);
  } else {
    dm::Time::SetTimeScale(0.2f);
    Show(true);
  }
}

void ButtonSlowMo::OnUpdate() {
  if (!_slowMoActive) return;
  float fill = slowMoImageActive ? slowMoImageActive->fillAmount() : 0;
  // Unscaled time keeps the duration in real seconds; the scaled delta would drain the fill five
  // times slower. A frame lasting a tenth of SlowMoTime takes 0.1 off. Without an image the fill
  // counts as 0, so slow motion ends on the next update.
  fill -= dm::Time::unscaledDeltaTime() / GameConstants::SlowMoTime;
  if (slowMoImageActive) slowMoImageActive->SetFillAmount(fill);
  if (fill <= 0) {
    dm::Time::SetTimeScale(1);
    Show(false);
  }
}

// --- Control preset --------------------------------------------------------------------------

void ButtonControlType::OnCreate() {
  currentControl = 0;
  SessionData::Instance()->currentControlType = 0;
}

void ButtonControlType::ToggleControlType() {
  if (labels.empty()) return;
  int n = static_cast<int>(labels.size());
  if (currentControl >= 0 && currentControl < n && labels[currentControl])
    labels[currentControl]->SetActive(false);
  // Wraps round: with 3 labels, preset 2 is followed by (2 + 1) % 3 = 0. The session and the
  // vehicle scene then get the same index, so label order must match preset order.
  currentControl = (currentControl + 1) % n;
  if (labels[currentControl]) labels[currentControl]->SetActive(true);
  SessionData::Instance()->currentControlType = currentControl;
  if (auto* scene = dm::VehicleSceneManager::Instance()) scene->SetBehavior(currentControl);
}

// --- Camera, map, analytics ------------------------------------------------------------------

void ButtonChangeCamera::ChangeCamera() {
  auto* scene = dm::VehicleSceneManager::Instance();
  if (scene && scene->activePlayerCamera) scene->activePlayerCamera->ChangeCamera();
}

void ButtonMap::OpenMap() {
  dm::Log::Error("TODO");
}

std::string ButtonExitForAnalytics::ModeName() {
  static const char* names[] = {"Race", "Freeride", "Derby"};
  SessionData* s = SessionData::Instance();
  // The mode's numeric value indexes the names, so their order must follow both enums: a multiMode
  // of 2 gives "Multi_Derby".
  if (s->MultiplayerMode) return std::string("Multi_") + names[static_cast<int>(s->multiMode)];
  return std::string("Single_") + names[static_cast<int>(s->singleMode)];
}

void ButtonExitForAnalytics::SendAnalytics() {
  AnalyticsManager::GameModeLeft(ModeName(), exitPoint);
}
