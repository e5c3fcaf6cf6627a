// The driver figure's holder on the car: throws the driver out as a ragdoll when the car is
// wrecked, hides the seated figure, hides the helmet in the first-person view and lets the
// first-person camera follow the ejected driver's head.
#pragma once

#include "platform/engine.h"
#include "platform/physics.h"

namespace dm {
class VehicleCamera;
}  // namespace dm

class CarManeken : public dm::Component {
 public:
  // Seconds an ejected driver stays in the world once it is a free ragdoll.
  static float EjectedDriverHideTime;

  dm::Ref<dm::GameObject> DriverManeken;  // the seated figure (DriverCharacter, ragdoll)
  dm::Ref<dm::GameObject> helm;
  dm::Ref<dm::GameObject> body;
  dm::Ref<dm::GameObject> head;
  dm::Ref<dm::Rigidbody> rb;  // the figure's main body, thrown on ejection
  dm::Ref<dm::GameObject> leftLeg, rightLeg;
  float tweenTime = 0.15f;
  // The kit camera's first-person camera, once it follows the ejected driver's head.
  dm::Ref<dm::GameObject> hoodTransform;

  // Throws the driver out (once per figure).
  void EjectDriver();
  // Switches the seated figure off.
  void HideDriver();
  // The ejected figure becomes a free ragdoll after half a second of game time.
  dm::Routine EnableRag();

  bool ejected() const { return ejected_; }

  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  dm::VehicleCamera* KitCamera();
  bool ejected_ = false;
  dm::RoutineHandle ragRoutine_;
  dm::Ref<dm::VehicleCamera> camera_;
  // A scene without a kit camera is searched again only once its objects changed: every car
  // asks at every frame.
  uint64_t cameraSearchedAt_ = 0;
  bool cameraSearched_ = false;
};
