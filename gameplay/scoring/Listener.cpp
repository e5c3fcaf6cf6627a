#include "gameplay/scoring/Listener.h"

dm::Event<Listener*, float> Listener::OnValueAdded;

void Listener::InvokeValueAdded(float val) {
  if (OnValueAdded.Count() > 0) OnValueAdded.Invoke(this, val);
}
