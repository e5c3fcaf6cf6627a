// The speed readout of the match HUD: the player car's speed in the kit's unit.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

class Speedometer : public dm::Component {
 public:
  dm::Ref<dm::ui::Label> speedText;
  dm::Ref<dm::ui::Label> speedType;
  dm::Ref<dm::VehicleController> controllerV3;
  int sign = 1;

  // After everything moved: km/h, or miles an hour (speed x 0.62) with the unit setting 1.
  void OnLateUpdate() override;
};
