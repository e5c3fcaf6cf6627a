// The small buttons of the match screen, each bound to a toolkit button's click: start (with
// its automatic start), reset, slow motion, control preset, camera, map and the analytics exit.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

class ButtonStart : public dm::Component {
 public:
  void TapToStart();
  // Real seconds the automatic start waits: 3 per fly-over waypoint.
  static float AutoStartSeconds();

  void OnStart() override;

 private:
  dm::Routine AutoStart();
  dm::RoutineHandle autoStart_;
};

class ButtonResetCar : public dm::Component {
 public:
  dm::Ref<dm::ui::HitArea> boxCollider;
  dm::Ref<dm::ui::Sprite> mySprite;

  void ResetPlayerCar();

  void OnCreate() override;
  void OnUpdate() override;
};

class ButtonSlowMo : public dm::Component {
 public:
  bool _slowMoActive = false;
  dm::Ref<dm::ui::Sprite> slowMoImageActive;

  void ToggleSlowMo();

  void OnCreate() override;
  void OnUpdate() override;

 private:
  void Show(bool on);
};

class ButtonControlType : public dm::Component {
 public:
  std::vector<dm::Ref<dm::GameObject>> labels;
  int currentControl = 0;

  void ToggleControlType();

  void OnCreate() override;
};

class ButtonChangeCamera : public dm::Component {
 public:
  void ChangeCamera();
};

class ButtonMap : public dm::Component {
 public:
  void OpenMap();
};

class ButtonExitForAnalytics : public dm::Component {
 public:
  std::string exitPoint = "default";

  void SendAnalytics();
  // "Single_" or "Multi_" and the mode's name, as the session stands.
  static std::string ModeName();
};
