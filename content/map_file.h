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

// A place that sounds different: the engines of the cars inside its "reverb" volumes (its
// children) are heard with `enter`, and with `exit` once they have left them all.
struct ReverbZonePart {
  std::string enter = "SewerPipe", exit = "City";
};

// A drawn box with no collider (a pickup's look, an effect, a broken prop's piece), in its
// owner's space.
struct LookBox {
  dm::Vec3 position;
  dm::Vec3 rotation;
  dm::Vec3 size{1, 1, 1};
  std::optional<dm::Color> color;
};

// What a car gets from a pickup of each kind.
enum class PickupKind { Damage, Heal, Jump, Nitro, Shield, Speed };

// A pickup the first car through its trigger box takes. `force` is the kick of a jump (along the
// pickup's up) or a speed pickup (along the car's forward), in m/s.
struct PickupPart {
  PickupKind kind = PickupKind::Nitro;
  dm::Vec3 size{2, 2, 2};
  float force = 10;
};

// A strip that pushes every car on it along its forward axis each physics step, by `force` × the
// car's mass in m/s.
struct SpeedStripPart {
  dm::Vec3 size{6, 1, 10};
  float force = 0.001f;
};

// An explosive barrel standing on its placement: the first car to hit it sets it off.
struct BarrelPart {
  float radius = 0.4f, height = 1.2f, mass = 30, crashReward = 10;
};

// A breakable prop: a box resting on its placement until a car knocks it loose.
struct BreakablePart {
  dm::Vec3 size{1, 1, 1};
  float mass = 20, reward = 10;
  bool throwUp = true;
  dm::Vec3 direction{0, 1, 0};
};

// An effect played where a car hits the object's (solid) box.
struct EffectOnHitPart {
  LookBox effect;
  dm::Vec3 offset;
  float scale = 1, retrigger = 5;
};

// An effect played when a car crosses the part's trigger box.
struct EffectOnEnterPart {
  dm::Vec3 size{4, 2, 4};
  LookBox effect;
  bool atCar = false, rotate = false, parent = true;
  dm::Vec3 offset;
  float scale = 1, retrigger = 5;
};

// A prop swapped for its broken pieces the first time a car drives through its trigger box.
struct ReplaceOnEnterPart {
  dm::Vec3 size{2, 2, 2};
  std::vector<LookBox> intact, broken;
  dm::Vec3 offset;
  bool destroyAfter = false, pool = true;
  float timer = 3, reward = 10;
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
  // At most one of these world parts (and none with a machine).
  std::optional<PickupPart> pickup;
  std::optional<SpeedStripPart> speedStrip;
  std::optional<BarrelPart> barrel;
  std::optional<BreakablePart> breakable;
  std::optional<EffectOnHitPart> effectOnHit;
  std::optional<EffectOnEnterPart> effectOnEnter;
  std::optional<ReplaceOnEnterPart> replaceOnEnter;
  // What the object's trigger box does to cars: "chase", "parent", "container" or "lava"; the
  // water's "water" (deep: the player's car is put back on land), "slowWater" (a drag of
  // `dragInWater`) and "waterSurface" (no smoke or skid marks); "underGround" (puts fallen cars
  // back) and "reverb" (a volume of the reverb zone above it).
  std::string volume;
  float dragInWater = 5;
  std::optional<ReverbZonePart> reverbZone;
  // Turns the object, a kinematic body, at this rate (degrees per second in its own axes).
  std::optional<dm::Vec3> spin;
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

// The free-ride settings template: the zones, each with its spawn spots and its group of coins
// (the coins numbered in zone order, then in their order in the zone), the fallback spawn points
// and the online players' points.
struct FreeRideLayout {
  struct Zone {
    std::string name;    // its WordIDs key: the zone tile's title
    std::string sprite;  // its picture on the zone screen
    std::vector<Placement> spots;
    std::vector<Placement> coins;
  };
  std::vector<Zone> zones;
  std::vector<Placement> spawnPoints;
  std::vector<Placement> spawnPointsOnline;
  dm::Vec3 coinSize{2.5f, 2.5f, 2.5f};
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
  std::optional<FreeRideLayout> freeride;
};

// Reads "Maps/<name>" from the content root. Throws dm::ContentError naming file and field.
MapFile ReadMapFile(const std::string& name);

}  // namespace content
