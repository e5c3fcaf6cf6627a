/*
 * Places the game-over view once through SetTransform for a race, and otherwise copies the
 * target's pose every late update. The target must be set before SetTransform is called.
 */
#include "gameplay/world/CameraGameOver.h"

#include "gameplay/modes/CheckPointsContainer.h"
#include "gameplay/modes/RaceManager.h"
#include "state/SessionData.h"

using namespace dm;

bool CameraGameOver::IsRace() {
  SessionData* s = SessionData::Instance();
  return s->MultiplayerMode ? s->multiMode == SessionData::MultiMode::Race
                            : s->singleMode == SessionData::SingleMode::Race;
}

void CameraGameOver::OnStart() {
  isRace = IsRace();
}

void CameraGameOver::SetTransform() {
  RaceManager* rm = RaceManager::instance();
  if (IsRace() && rm && rm->checkPointContainer) {
    Transform* spot = rm->checkPointContainer->StartPoint(5);
    if (GameObject* np = newParent.get(); np && spot) np->transform().SetParent(spot, false);
  } else if (GameObject* t = target.get()) {
    transform()->SetParent(&t->transform());
  }
}

void CameraGameOver::OnLateUpdate() {
  GameObject* t = target.get();
  if (isRace || !t) return;
  transform()->SetPosition(t->transform().position());
  transform()->SetRotation(t->transform().rotation());
  // The full rotation is copied first, then pitch and roll are zeroed, so only the yaw remains and
  // a rolled car does not tip the view.
  transform()->SetLocalEulerAngles({0, transform()->localEulerAngles().y, 0});
}
