// A scene's fly-over waypoints: its direct children, unless set by hand.
#pragma once

#include <vector>

#include "platform/engine.h"

class CameraWaypoints : public dm::Component {
 public:
  // The first one created; later ones do not replace it.
  static dm::Ref<CameraWaypoints> Instance;
  std::vector<dm::Ref<dm::GameObject>> wps;
  void OnCreate() override;
};
