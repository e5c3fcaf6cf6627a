// The derby manager: the demolition arena's state machine.
#pragma once

#include "platform/engine.h"

class DerbyManager : public dm::Component {
 public:
  static dm::Ref<DerbyManager> Instance;
  bool isReady = false;
  // Raised once per derby, at its game over (won or lost), with the player's health divided by
  // its maximum at that moment.
  static dm::Event<float> OnDerbyWin;
  virtual void StartCountDown();
  void SpawnPlayerOnline();
  void OnCreate() override;
};
