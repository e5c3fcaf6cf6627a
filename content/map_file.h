// A map file ("Maps/<scene>.json"): everything a map scene and its settings templates are built
// from, read and checked in one go. The format is described in content/README.md; a bad value
// is a dm::ContentError naming the file and the field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/road.h"
#include "platform/math.h"

namespace content {

// Where a thing stands: on the road (the centre line at `along` metres, then `side` metres to the
// right, `up` metres up and `ahead` metres along the road's direction there; facing along the
// road at `facing`, turned further by `rotation`), or at `position` turned by `rotation`
// (Euler degrees; relative to the parent for a child object, else in the world).
struct Placement {
  bool onRoad = false;
  float along = 0, side = 0, up = 0, ahead = 0;
  std::optional<float> facing;
  dm::Vec3 position;
  std::optional<dm::Vec3> rotation;

  // Pose on `road` (which a road placement needs; the reader made sure there is one).
  void Resolve(const Road* road, dm::Vec3& pos, dm::Quat& rot) const;
};

struct BoxShape {
  dm::Vec3 size{1, 1, 1};
  dm::Vec3 center;
  float friction = 0.6f;
  bool trigger = false;
};

// A box tilted up by `angle` degrees so its top rises from the placement's height to
// length × sin(angle) at its far end; `width` 0 spans the road.
struct RampShape {
  float length = 10, thickness = 0.5f, angle = 5, width = 0;
  float friction = 0.6f;
};

// The arena machines an object may be (each wakes when the player's car comes within
// `wakeDistance` metres offline). Their parts are built with them.
struct ExcavatorPart {
  float armLength = 12, wheelRadius = 3, wakeDistance = 300;
};
struct CranePart {
  float xOffset = 110, height = 12, wakeDistance = 300;
};
struct BasinPart {
  float width = 30, depth = 30;  // the water's extent, metres
  float waterFromY = -8, waterToY = -2.5f, wallsFromY = 13.44f, wallsToY = 3;
  float wakeDistance = 300;
  std::vector<Placement> safeRoute;  // the bots' route out of the water while it floods
};

// A prop, wall, ramp or any other placed object of the map's world, with its children.
struct MapObject {
  std::string name;
  Placement at;
  bool active = true;
  std::optional<BoxShape> box;
  std::optional<RampShape> ramp;
  std::optional<dm::Color> color;  // how it and its children are drawn (unless they say)
  std::optional<ExcavatorPart> excavator;
  std::optional<CranePart> crane;
  std::optional<BasinPart> basin;
  // What the object's trigger box does to cars: "chase", "parent", "container" or "lava".
  std::string volume;
  std::vector<MapObject> children;
};

// Walls both sides of the road in straight pieces (and across both ends of an open road).
struct RoadWalls {
  float height = 1.2f, thickness = 1, pieceLength = 4, friction = 0.15f;
  // The pieces' colours in turn (kerbs); empty: drawn plain.
  std::vector<dm::Color> colors;
};

// A ground box under the whole road with `margin` metres to spare around it.
struct RoadGround {
  float margin = 60, thickness = 1, friction = 0.6f;
  std::optional<dm::Color> color;
};

// What the road looks like on the ground: a ribbon of `color` between the walls and bands across
// it (a start or finish line). Only drawn: the cars drive on the ground's box.
struct RoadSurface {
  struct Line {
    float along = 0;
    dm::Color color;
  };
  dm::Color color;
  std::vector<Line> lines;
};

struct MapCameras {
  float flyoverSpeed = 8;
  std::vector<Placement> flyover;  // the fly-over's waypoints, in order
  Placement resultsCamera;         // where the results camera hangs after a derby or free ride
  Placement raceResultsCamera;     // where it hangs after a race (the race moves it onto slot 5)
};

// The race settings template: gates (gate 0 the start and finish), start slots, the start/finish
// arch, the bots' waypoints and the brake zones.
struct RaceLayout {
  struct Gate {
    Placement at, respawn;
  };
  struct Zone {
    Placement at;
    dm::Vec3 size{10, 5, 10};
    float targetSpeed = 60;  // km/h
  };
  dm::Vec3 gateSize;
  std::vector<Gate> gates;
  std::vector<Placement> startSlots;
  Placement startFinish;
  std::vector<Placement> waypoints;
  std::vector<Zone> brakeZones;
};

// The derby settings template: the arena's spawn points (point 0 the player's), each standing
// under the spot it faces, and the basin's safe route for the bots when an arena has a basin.
struct DerbyLayout {
  struct SpawnPoint {
    Placement at;
    dm::Vec3 faces;  // the spot a car placed here looks at
  };
  std::vector<SpawnPoint> spawnPoints;
};

struct MapFile {
  std::string name;  // the scene's name: the file's name in "Maps/"
  std::string file;  // the file read, for messages
  float fixedStep = 0.02f;
  std::vector<std::string> settingsTemplates;  // template paths that build this map's settings
  std::optional<Road> road;
  std::optional<RoadWalls> walls;
  std::optional<RoadGround> ground;
  std::optional<RoadSurface> surface;
  std::vector<MapObject> objects;
  MapCameras cameras;
  std::optional<RaceLayout> race;
  std::optional<DerbyLayout> derby;
};

// Reads "Maps/<name>" from the content root. Throws dm::ContentError naming file and field.
MapFile ReadMapFile(const std::string& name);

}  // namespace content
