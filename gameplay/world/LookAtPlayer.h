// A world label that faces the main camera and, on a panel, fades with the camera's distance.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

class LookAtPlayer : public dm::Component {
 public:
  dm::Ref<dm::GameObject> target;
  bool isFader = false;
  dm::Ref<dm::ui::Panel> cg;  // the canvas group whose alpha fades
  float minFadeDistance = 20;
  float maxFadeDistance = 100;
  float d = 0;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void FindTarget();
};
