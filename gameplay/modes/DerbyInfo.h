// A car's derby record: its kills, whether it is wrecked and its name in the notices.
#pragma once

#include <string>

#include "platform/engine.h"

class DerbyInfo : public dm::Component {
 public:
  int score = 0;
  bool isWrecked = false;
  std::string tmpNickName = "ENEMY CAR";
  // This car killed another car.
  void AddScore();
};
