// The physics test oval and the car templates ("ReadyCars/" + name) built from a table of stats.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace dm {
class Engine;
class GameObject;
}  // namespace dm

namespace content {

// One car template's numbers. The car's origin sits on the ground between its wheels.
struct CarSheet {
  std::string name;  // the template is "ReadyCars/" + name
  float mass = 1400;
  dm::Vec3 bodySize{1.8f, 0.7f, 4.2f};
  dm::Vec3 bodyCenter{0, 0.6f, 0};
  dm::Vec3 centerOfMass{0, 0.3f, 0.05f};
  int wheels = 4;
  float wheelRadius = 0.35f;
  float wheelMass = 20;
  float track = 1.6f, wheelbase = 2.6f, wheelHeight = 0.45f;
  float suspensionDistance = 0.2f, spring = 40000, damper = 4500;
  int drive = 0;  // 0 rear, 1 front, 2 all four
  float maxEngineTorque = 400, brakeTorque = 3500, maxspeed = 220, NoSFull = 100;
  dm::Color paint{0.8f, 0.2f, 0.15f, 1};  // the body's colour
};

// The catalogue's cars, by template name.
const std::vector<CarSheet>& CarTable();
// Empty when the numbers make a drivable car, else what is wrong (naming the template and field).
std::string CheckCarSheet(const CarSheet& sheet);
// Builds the car's objects; throws dm::ContentError for a bad sheet.
dm::GameObject* BuildCar(const CarSheet& sheet);
// Registers "ReadyCars/" + name; a bad sheet is refused with one alert and false.
bool RegisterCarTemplate(dm::Engine& engine, const CarSheet& sheet);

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

void RegisterPhysicsContent(dm::Engine& engine);

}  // namespace content
