// The component of a race map's settings template: the bots' waypoints and the track, with the
// race's laps, bots and sprint flag from the race catalogue.
#pragma once

#include "platform/engine.h"
#include "platform/vehicle.h"

class CheckPointsContainer;

class RaceSettings : public dm::Component {
 public:
  dm::Ref<dm::WaypointsContainer> waypointsContainer;
  dm::Ref<CheckPointsContainer> checkPointContainer;

  // From the offline race catalogue: mode 0, the session's stage and race.
  bool sprintMode() const;
  int lapsToFinish() const;
  int botsCount() const;
};
