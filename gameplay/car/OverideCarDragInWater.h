// Slow water: whatever body drives or falls in is held back by a heavy drag, and gets the
// plain drag back when it leaves; a car's own drag of the step is off while it is inside.
#pragma once

#include "gameplay/world/BodiesInside.h"
#include "platform/engine.h"

class OverideCarDragInWater : public dm::Component {
 public:
  float dragInWater = 5;

  void OnTriggerEnter(dm::Collider* other) override;
  void OnTriggerExit(dm::Collider* other) override;

 private:
  BodiesInside bodies_;
};
