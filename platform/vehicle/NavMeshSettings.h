// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

namespace dm {

struct NavMeshSettings {
  float cellSize = 0.5f, cellHeight = 0.2f;
  float agentHeight = 1.5f, agentRadius = 1.0f, agentMaxClimb = 0.5f, agentMaxSlope = 35;
};

}  // namespace dm
