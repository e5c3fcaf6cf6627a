// A car's handling sheet ("ReadyCars/<name>.json", the data of template "ReadyCars/" + name):
// body, engine and torque curve, gears, brakes, steering, nitro, down-force, suspension, tyres,
// the wheels, lights and exhaust, and the paint. The format is described in content/README.md. The
// car's origin sits on the ground between its wheels; positions are in the car's own space (x
// right, y up, z forward), metres.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gameplay/car/DetachablePart.h"
#include "platform/math.h"
#include "platform/vehicle.h"

namespace content {

struct CarSheet {
  std::string name;    // the template is "ReadyCars/" + name
  std::string source;  // the file it was read from (empty for a sheet made in code)

  struct Body {
    float mass = 1400;  // kg
    dm::Vec3 centerOfMass{0, 0.3f, 0.05f};
    float drag = 0.02f, angularDrag = 0.5f;
    dm::Vec3 size{1.8f, 0.7f, 4.2f}, center{0, 0.6f, 0};  // the body's box collider
    float friction = 0.3f;
  } body;
  struct Engine {
    float maxTorque = 400;  // N·m at the peak of the curve
    float minRPM = 800, peakTorqueRPM = 4500, maxRPM = 7000;
    float maxSpeed = 220;  // km/h
    float airDrag = 0.42f;
  } engine;
  struct Gears {
    std::vector<float> ratios{2.9f, 1.95f, 1.45f, 1.15f, 0.95f, 0.8f};
    float reverse = 2.9f, finalDrive = 2.6f;
    float shiftUpRPM = 6300, shiftDownRPM = 3000, shiftDelay = 0.2f;
  } gears;
  struct Brakes {
    float torque = 3500, handbrakeTorque = 6000;  // N·m
  } brakes;
  struct Steering {
    float maxAngle = 35, speed = 6;
  } steering;
  struct Nitro {
    float tank = 100, force = 6, burnRate = 25;
  } nitro;
  struct Downforce {
    float initial = 25, min = 100, max = 3000;
  } downforce;
  struct Suspension {
    float distance = 0.2f, spring = 40000, damper = 4500;
  } suspension;
  struct Tyres {
    float radius = 0.35f, mass = 20, forcePointHeight = 0.2f;
    dm::WheelFrictionCurve forwardFriction{0.4f, 1.5f, 0.8f, 1.0f, 1.0f};
    dm::WheelFrictionCurve sidewaysFriction{0.25f, 1.4f, 0.6f, 1.0f, 1.0f};
  } tyres;
  struct Wheel {
    std::string name;
    dm::Vec3 position;
    bool steer = false, power = false, brake = true, handbrake = false;
  };
  std::vector<Wheel> wheels;
  struct Light {
    std::string name;
    dm::VehicleLight::LightType type = dm::VehicleLight::LightType::HeadLight;
    dm::Vec3 position;
  };
  std::vector<Light> lights;
  std::optional<dm::Vec3> exhaust;

  // Body parts that wear down and come off, each with its collider, its centre of mass, the
  // joint it swings on once loose and the pieces tied to it (trims and windows).
  struct Joint {
    dm::Vec3 anchor;  // in the part's space
    dm::JointMotion motion[3] = {dm::JointMotion::Locked, dm::JointMotion::Locked,
                                 dm::JointMotion::Locked};
    dm::JointMotion angularMotion[3] = {dm::JointMotion::Limited, dm::JointMotion::Locked,
                                        dm::JointMotion::Locked};
    float lowAngularX = -45, highAngularX = 0, angularY = 0, angularZ = 0, linearLimit = 0;
  };
  struct Piece {
    std::string name;
    bool window = false;
    dm::Vec3 position;  // in the part's space
    dm::Vec3 size{0.3f, 0.3f, 0.05f};
    float strength = 50;
    int breakPoint = 25;  // windows: cracked at or below
  };
  struct Part {
    std::string name;
    DetachablePartType type = DetachablePartType::Hood;
    dm::Vec3 position, rotation;  // in the car's space; Euler degrees
    dm::Vec3 size{1, 0.1f, 1}, center;
    dm::Vec3 com;  // centre of mass in the part's space
    float strength = 100;
    int loosePoint = 50, detachPoint = 0;
    bool breakable = true;
    float removeAfter = 5;  // seconds a part that came off lies in the world
    dm::Vec3 torqueAfterLoose;
    Joint joint;
    std::vector<Piece> pieces;
  };
  std::vector<Part> parts;

  // The seated driver figure and the steering wheel its hands hold.
  struct Driver {
    dm::Vec3 seat;           // the figure's origin (hips on the seat), facing forward
    dm::Vec3 steeringWheel;  // the wheel's centre
  };
  std::optional<Driver> driver;
  // The body's colour, as the renderer draws it (no bearing on the handling).
  dm::Color paint{0.8f, 0.2f, 0.15f, 1};
};

// What is wrong with a sheet: the field (as the file names it, "body.mass") and why. Empty
// field when it is sound.
struct SheetProblem {
  std::string field, what;
  explicit operator bool() const { return !field.empty(); }
};
SheetProblem CheckCarSheet(const CarSheet& sheet);
// One line naming the sheet's file (or "ReadyCars/<name>") and the field.
std::string DescribeProblem(const CarSheet& sheet, const SheetProblem& problem);

// Reads and checks "ReadyCars/<name>"; throws dm::ContentError naming file and field.
CarSheet ReadCarSheet(const std::string& name);
// Every sheet in the content root's "ReadyCars" folder, by name; a bad one is told in one line
// and left out.
std::vector<CarSheet> LoadCarSheets();

}  // namespace content
