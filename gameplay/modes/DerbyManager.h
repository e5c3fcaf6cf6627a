// The derby manager: the demolition arena's state machine.
#pragma once

#include "platform/engine.h"

class DerbyManager : public dm::Component {
 public:
  static dm::Ref<DerbyManager> Instance;
  bool isReady = false;
  virtual void StartCountDown();
  void SpawnPlayerOnline();
  void OnCreate() override;
};
