#include "online/FreemodeManagerOnline.h"

dm::Ref<FreemodeManagerOnline> FreemodeManagerOnline::Instance;

void FreemodeManagerOnline::OnCreate() {
  Instance = this;
}

// The networked spawn comes with the online free ride.
void FreemodeManagerOnline::SpawnPlayerOnline() {}
