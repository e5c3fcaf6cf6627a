// The free ride's autopilot, offline and online alike: the kit's AI chases one target at a time,
// which the session points at the nearest thing worth collecting.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/vehicle.h"
#include "state/GameData.h"

// No bot members: they would choose cars to chase instead of the session's target.
inline dm::VehicleAiController* GiveFreeRideAutopilot(dm::VehicleController* car) {
  auto* ai = car->gameObject()->AddComponent<dm::VehicleAiController>();
  ai->navigationMode = dm::VehicleAiController::NavigationMode::ChaseTarget;
  ai->maximumSpeed = 70;
  ai->obstacleLayers = static_cast<int>(GameData::GameSettings().obstacleLayerMask);
  return ai;
}

// Points the autopilot of the player's car at the nearest of `targets` (none: it stops
// chasing).
inline void ChaseNearest(dm::VehicleController* car, const std::vector<dm::GameObject*>& targets) {
  auto* ai = car ? car->GetComponent<dm::VehicleAiController>() : nullptr;
  if (!ai) return;
  dm::GameObject* best = nullptr;
  float bestD = 0;
  for (dm::GameObject* go : targets) {
    float d = dm::Vec3::Distance(go->transform().position(), car->transform()->position());
    if (!best || d < bestD) {
      best = go;
      bestD = d;
    }
  }
  ai->targetChase = best;
}
