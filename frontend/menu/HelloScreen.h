// The greeting of a fresh install; closing it lets the daily-reward offer follow.
#pragma once

#include "platform/engine.h"

class HelloScreen : public dm::Component {
 public:
  // Screen handler of the greeting's close button.
  void CloseHelloScreen();
};
