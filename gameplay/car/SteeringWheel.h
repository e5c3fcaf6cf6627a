// The car's steering wheel: where the driver's hands hold it.
#pragma once

#include "platform/engine.h"

class SteeringWheel : public dm::Component {
 public:
  dm::Ref<dm::GameObject> ikLeft, ikRight;
};
