// The vehicle kit's test oval (scene "PhysicsTestOval"): a track with a known centre line, so the
// kit's tests can tell how far a car strays from the road.
#pragma once

#include "platform/math.h"

namespace dm {
class GameObject;
}  // namespace dm

namespace content {

// The test oval: two 100 m straights joined by bends of 40 m radius on the centre line, 14 m of
// road between walls, a ramp on the back straight and a bump on the front one.
struct Oval {
  static constexpr float kRadius = 40, kStraight = 100, kWidth = 14;
  // A point of the centre line at distance s (metres, wrapping) from the start line, driving
  // anticlockwise seen from above (up the +x straight towards +z).
  static dm::Vec3 CentreLine(float s);
  static float Length();
  // Distance of p from the centre line, sideways (0 on it, kWidth / 2 at the walls).
  static float Offset(dm::Vec3 p);
};
// Builds the oval's objects: "Oval" with "Ground", walls, "Ramp", "Bump", "Waypoints" (a
// WaypointsContainer) and "StartSlots" (eight slots facing along the road).
dm::GameObject* BuildTestOval();

}  // namespace content
