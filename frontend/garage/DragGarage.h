// The showroom's drag surface: every drag step turns the orbit rig.
#pragma once

#include "frontend/garage/CameraControl.h"
#include "platform/engine.h"
#include "platform/ui.h"

class DragGarage : public dm::Component, public dm::ui::DragHandler {
 public:
  // Pointer axis units per virtual unit of drag: the rig's degrees per step come out as the
  // pointer axes gave them on a touch screen.
  static constexpr float kAxisPerUnit = 0.5f;
  dm::Ref<CameraControl> cc;

  void OnDrag(dm::Vec2 delta) override {
    if (CameraControl* c = cc.get()) c->UpdateMe(delta.x * kAxisPerUnit, delta.y * kAxisPerUnit);
  }
};
