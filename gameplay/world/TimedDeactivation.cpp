/*
 * Waits on a named Invoke timer, then switches the object off.
 */
#include "gameplay/world/TimedDeactivation.h"

void TimedDeactivation::Begin(float seconds) {
  Invoke("Deactivate", seconds, [this] { gameObject()->SetActive(false); });
}
