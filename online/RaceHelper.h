// The race's room object: receives the master client's "StartRace" call.
#pragma once

#include "platform/network.h"

class RaceHelper : public dm::NetworkCallbacks {
 public:
  static dm::Ref<RaceHelper> Instance;
  // "StartRace": hands over to the race manager's online start step.
  void StartRace();
  void OnCreate() override;
};
