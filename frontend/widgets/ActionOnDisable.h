// Small behaviours bound in the layouts: an action run when an object is hidden, and a tween
// finish that hides its own object.
#pragma once

#include <memory>

#include "platform/engine.h"

class ActionOnDisable : public dm::Component {
 public:
  std::unique_ptr<dm::Event<>> action;
  // The event, made on first use.
  dm::Event<>& Action() {
    if (!action) action = std::make_unique<dm::Event<>>();
    return *action;
  }
  void OnDisable() override {
    if (action) action->Invoke();
  }
};

class OnFinishTween : public dm::Component {
 public:
  void Close() { gameObject()->SetActive(false); }
};
