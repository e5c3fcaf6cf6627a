// Barrels whose detonation hurt the player's car. One detonation reaches each of the car's
// colliders in the blast, so the same barrel may report several times: it counts once.
#pragma once

#include <cstdint>
#include <vector>

#include "gameplay/scoring/IntListener.h"

class ExplodeBarrel;

class BarrelExplodeListener : public IntListener {
 public:
  int totalBarrels = 0;

  // Handler of a barrel's detonation.
  void AddBarrel(ExplodeBarrel* barrel);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  int& Total() override { return totalBarrels; }

 private:
  dm::EventToken token_ = 0;
  std::vector<uint64_t> counted_;  // the barrels already counted
};
