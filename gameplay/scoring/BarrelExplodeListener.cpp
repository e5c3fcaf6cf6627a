/*
 * Subscribes to the barrel event only while enabled, so a deactivated listener counts nothing.
 */
#include "gameplay/scoring/BarrelExplodeListener.h"

#include <algorithm>

#include "gameplay/world/ExplodeBarrel.h"

void BarrelExplodeListener::OnEnable() {
  token_ = ExplodeBarrel::OnBarrelExploded.Add(this, [this](ExplodeBarrel* b) { AddBarrel(b); });
}

void BarrelExplodeListener::OnDisable() {
  ExplodeBarrel::OnBarrelExploded.Remove(token_);
}

void BarrelExplodeListener::AddBarrel(ExplodeBarrel* barrel) {
  if (barrel) {
    // Identity is kept as an instance id, so no pointer to a barrel is held. A null barrel skips
    // this check and is counted each time.
    uint64_t id = barrel->InstanceId();
    if (std::find(counted_.begin(), counted_.end(), id) != counted_.end()) return;
    counted_.push_back(id);
  }
  AddValue();
}
