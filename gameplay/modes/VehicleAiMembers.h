// What the game adds to the vehicle kit's AI driver: the nearest-waypoint jump after a bot's
// hard reset, the skip of an already passed waypoint, re-anchoring the navigation agent after a
// jump and the derby chase-target choice. One per bot, beside its VehicleAiController, plugged
// into the driver's hooks.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/vehicle.h"

class VehicleAiMembers : public dm::Component {
 public:
  // The car has been airborne since the navigation agent was last moved to it.
  bool isWarp = false;
  // Seconds before a new chase target may be chosen.
  float chaseTimer = 0;

  // The members of this driver (added on first use).
  static VehicleAiMembers* Of(dm::VehicleAiController* ai);

  void FindClosestWP(dm::Vec3 pos);
  void CheckTargets();
  void CheckClosestNextWP();
  void CheckWarp();
  dm::GameObject* GetFarestEnemy(const std::vector<dm::Ref<dm::GameObject>>& targets) const;
  dm::GameObject* GetRandomEnemy(const std::vector<dm::Ref<dm::GameObject>>& targets) const;

  dm::VehicleAiController* ai() const { return ai_.get(); }

  void OnCreate() override;

 private:
  dm::Ref<dm::VehicleAiController> ai_;
};
