// The race's room object: receives the master client's "StartRace" call.
#pragma once

#include "platform/engine.h"

class RaceHelper : public dm::Component {
 public:
  static dm::Ref<RaceHelper> Instance;
  // "StartRace": hands over to the race manager's online start step.
  void StartRace();
  void OnCreate() override;
};
