// A small piece tied to a body part (a lamp, a trim, a window): it takes every hit of its part
// and is repaired with it. The part calls these; nothing else does.
#pragma once

#include "platform/engine.h"

class Damagable : public dm::Component {
 public:
  virtual void OnCollision(float /*impulse*/) {}
  virtual void Repair() {}
  virtual void Deactivate() {}
};
