// The camera scaler the scenes carry; nothing reads its scale.
#pragma once

#include "platform/engine.h"

class CameraScaler : public dm::Component {
 public:
  float scale = 1;
};
