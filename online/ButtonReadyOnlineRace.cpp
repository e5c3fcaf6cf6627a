/*
 * Keeps the player's ready choice here and copies it into the own car's sync, at once on a tap and
 * again on each update, so a car that appears after the tap gets it too. The button hides outside
 * online races and once the game has started.
 */
#include "online/ButtonReadyOnlineRace.h"

#include "online/NetworkCarSync.h"
#include "platform/vehicle.h"
#include "state/SessionData.h"

using namespace dm;

NetworkCarSync* ButtonReadyOnlineRace::OwnCar() {
  VehicleSceneManager* vsm = VehicleSceneManager::Instance();
  VehicleController* car = vsm ? vsm->activePlayerVehicle.get() : nullptr;
  NetworkCarSync* sync = car ? car->GetComponent<NetworkCarSync>() : nullptr;
  // A car whose view belongs to another client counts as no car, so its flag is not written from
  // here.
  return sync && sync->IsMine() ? sync : nullptr;
}

void ButtonReadyOnlineRace::OnStart() {
  SessionData& s = *SessionData::Instance();
  if (!s.MultiplayerMode || s.multiMode != SessionData::MultiMode::Race)
    gameObject()->SetActive(false);
  mySprite = GetComponent<ui::Sprite>();
}

void ButtonReadyOnlineRace::OnUpdate() {
  if (SessionData::Instance()->isGameStarted) {
    gameObject()->SetActive(false);
    return;
  }
  if (NetworkCarSync* sync = OwnCar(); sync && sync->isReady != isReady) sync->isReady = isReady;
}

void ButtonReadyOnlineRace::ToggleReady() {
  isReady = !isReady;
  if (NetworkCarSync* sync = OwnCar()) sync->isReady = isReady;
  if (mySprite) mySprite->color = isReady ? kReadyColor : kNotReadyColor;
}
