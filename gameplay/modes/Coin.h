// A free-ride coin on the map: a trigger volume that a car drives through once.
#pragma once

#include "platform/engine.h"

class Coin : public dm::Component {
 public:
  int coinNumber = 0;
  bool isCollected = false;

  void OnTriggerEnter(dm::Collider* other) override;
};
