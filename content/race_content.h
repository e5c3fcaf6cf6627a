// The race maps: the closed circuit "Race_Circuit" and the point-to-point sprint "Race_Sprint",
// their settings templates ("MapSettings/..."), the gates' arch effect "Race/Checkpoint", and the
// track descriptions both are built from.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace dm {
class Engine;
class GameObject;
}  // namespace dm

namespace content {

// A road's centre line, sampled every couple of metres, with the width between its walls.
struct RaceTrack {
  std::string name;
  std::vector<dm::Vec3> line;
  bool closed = true;
  float width = 14;
  // Distances along the line of the gates (gate 0 the start and finish), the ramp and the
  // slow-down zones.
  std::vector<float> gates;
  float ramp = 0;
  std::vector<float> brakeZones;

  float Length() const;
  // Point and driving direction at distance s (wrapping on a closed track, clamped otherwise).
  dm::Vec3 PointAt(float s) const;
  dm::Vec3 TangentAt(float s) const;
};

const RaceTrack& CircuitTrack();
const RaceTrack& SprintTrack();

// The settings object of a track: RaceSettings, the checkpoint container with its gates, start
// slots and respawn points, the start/finish arch, the bots' waypoints and the brake zones.
dm::GameObject* BuildRaceSettings(const RaceTrack& track);
// The map's world: ground, walls, ramp and the cameras with the fly-over waypoints.
void BuildRaceWorld(const RaceTrack& track);
// The map scene: its world, the bootstrap, the match screens and the loading overlay.
void BuildRaceScene(const RaceTrack& track);

void RegisterRaceContent(dm::Engine& engine);

}  // namespace content
