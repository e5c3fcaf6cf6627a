// The showroom's anchor: the garage's car copies stand under it, and the standing driver figure
// beside them.
#pragma once

#include "platform/engine.h"

class CarSpawnRoot : public dm::Component {
 public:
  static dm::Ref<CarSpawnRoot> Instance;
  dm::Ref<dm::GameObject> manTransform;

  void OnCreate() override;
  void OnStart() override;
};
