// The game-over view: at a race's results spot (start slot 5), else following the player's car
// upright.
#pragma once

#include "platform/engine.h"

class CameraGameOver : public dm::Component {
 public:
  dm::Ref<dm::GameObject> target;
  dm::Ref<dm::GameObject> camParent;
  dm::Ref<dm::GameObject> newParent;
  bool isRace = false;
  dm::Vec3 pos, rot;

  // The session's match is a race, offline or online (the view then stands at the results
  // spot).
  static bool IsRace();

  void SetTransform();
  void OnStart() override;
  void OnLateUpdate() override;
};
