// Components the screen layouts carry for their authored settings; nothing drives them.
#pragma once

#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"

class UiCameraHolder : public dm::Component {
 public:
  static dm::Ref<UiCameraHolder> Instance;
  dm::Ref<dm::Camera> cam;  // the UI layer's camera
  void OnCreate() override;
};

class UiAddCamera : public dm::Component {
 public:
  dm::Ref<dm::Camera> myOverlayCamera;
};

class CompletedPanel : public dm::Component {};
class OnlineInfo : public dm::Component {};
// A profile marker in the layouts (the saved profile is SavedValues::PlayerProfile).
class PlayerProfile : public dm::Component {};

class FixIOSBottom : public dm::Component {
 public:
  int delta = 25;
  bool isMoveAnchor = true;
};

class CanvasSetSize : public dm::Component {};

// The objects keep their authored state.
class SetActiveIfTestDefine : public dm::Component {
 public:
  std::vector<dm::Ref<dm::GameObject>> setActive;
};
