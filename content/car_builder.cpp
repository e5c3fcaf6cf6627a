/*
 * Turns a car sheet into a tree of game objects and registers that work as a template for the
 * engine to run later. BuildCar first makes the root with its rigid body and paint, then hangs the
 * collider, wheels, lights, body parts and driver under it, and finally adds the controller and
 * fills it with the sheet's numbers. The materials made near the start are shared by the later
 * steps that give the car its looks. Registration checks a sheet before handing it to the engine,
 * and BuildCar checks again because it can also be called directly.
 */
#include "content/car_builder.h"

#include "content/car_body.h"
#include "content/garage_content.h"
#include "gameplay/car/BrakeCaliper.h"
#include "gameplay/car/CarDeadVFX.h"
#include "gameplay/car/CarStats.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/vehicle.h"

using namespace dm;

namespace content {

GameObject* BuildCar(const CarSheet& s) {
  // The check comes before the first CreateObject, so a refused sheet leaves no half-built car
  // behind.
  if (SheetProblem p = CheckCarSheet(s)) throw ContentError(DescribeProblem(s, p));
  GameObject* root = CreateObject(s.name);
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetMass(s.body.mass);
  rb->SetDrag(s.body.drag);
  rb->SetAngularDrag(s.body.angularDrag);
  rb->SetCenterOfMass(s.body.centerOfMass);
  // Drawn between physics steps, so it glides at any frame rate (the simulation is untouched).
  rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
  // The root's Material must hold the paint before BuildMaterials runs, since the panels take
  // their colour from it.
  root->AddComponent<Material>()->color = s.paint;
  CarMaterials looks = BuildMaterials(root);
  GameObject* body = CreateObject("Body", &root->transform());
  auto* box = body->AddComponent<BoxCollider>();
  box->SetSize(s.body.size);
  box->SetCenter(s.body.center);
  box->SetFriction(s.body.friction);

  for (const CarSheet::Wheel& w : s.wheels) {
    GameObject* go = CreateObject(w.name, &root->transform());
    go->transform().SetLocalPosition(w.position);
    // Tyre and suspension values are the same for every wheel; only the name, the position and the
    // four flags come from the wheel's own entry.
    auto* wc = go->AddComponent<WheelCollider>();
    wc->radius = s.tyres.radius;
    wc->mass = s.tyres.mass;
    wc->forceAppPointDistance = s.tyres.forcePointHeight;
    wc->forwardFriction = s.tyres.forwardFriction;
    wc->sidewaysFriction = s.tyres.sidewaysFriction;
    wc->suspensionDistance = s.suspension.distance;
    wc->suspensionSpring = s.suspension.spring;
    wc->suspensionDamper = s.suspension.damper;
    wc->canSteer = w.steer;
    wc->canPower = w.power;
    wc->canHandbrake = w.handbrake;
    wc->canBrake = w.brake;
    if (w.brake) {
      GameObject* caliper = CreateObject("Caliper", &go->transform());
      // Sits six tenths of the radius from the hub along the wheel's negative z: a radius of 0.35
      // gives z = -0.21, inside the tyre's outline.
      caliper->transform().SetLocalPosition({0, 0, -s.tyres.radius * 0.6f});
      DrawAsBox(caliper, {0.08f, 0.15f, 0.1f}, {}, {looks.caliper});
      caliper->AddComponent<BrakeCaliper>();
    }
  }
  for (const CarSheet::Light& l : s.lights) {
    GameObject* go = CreateObject(l.name, &root->transform());
    go->transform().SetLocalPosition(l.position);
    go->AddComponent<VehicleLight>()->lightType = l.type;
  }
  if (s.exhaust) {
    GameObject* exhaust = CreateObject("Exhaust", &root->transform());
    exhaust->transform().SetLocalPosition(*s.exhaust);
    exhaust->AddComponent<VehicleExhaust>();
  }

  BuildBodySurface(root, s, looks);
  BuildParts(root, s, looks);
  if (s.driver) BuildDriver(root, *s.driver, looks);
  AddGarageCameraPositions(root, s);

  // The engine's sound following the revs, and crashes where they happen.
  root->AddComponent<VehicleAudio>();
  auto* dmg = root->AddComponent<VehicleDamage>();
  auto* vc = root->AddComponent<VehicleController>();
  vc->maxEngineTorque = s.engine.maxTorque;
  vc->minEngineRPM = s.engine.minRPM;
  vc->peakTorqueRPM = s.engine.peakTorqueRPM;
  vc->maxEngineRPM = s.engine.maxRPM;
  vc->maxspeed = s.engine.maxSpeed;
  vc->airDrag = s.engine.airDrag;
  vc->gearRatios = s.gears.ratios;
  vc->reverseGearRatio = s.gears.reverse;
  vc->finalDriveRatio = s.gears.finalDrive;
  vc->gearShiftUpRPM = s.gears.shiftUpRPM;
  vc->gearShiftDownRPM = s.gears.shiftDownRPM;
  vc->gearShiftingDelay = s.gears.shiftDelay;
  vc->brakeTorque = s.brakes.torque;
  vc->handbrakeTorque = s.brakes.handbrakeTorque;
  vc->maxSteerAngle = s.steering.maxAngle;
  vc->steerSpeed = s.steering.speed;
  // Capacity and current charge take the same figure, so a car starts with a full tank.
  vc->NoSFull = s.nitro.tank;
  vc->NoS = s.nitro.tank;
  vc->nitroForce = s.nitro.force;
  vc->nitroBurnRate = s.nitro.burnRate;
  vc->downForce = s.downforce.initial;
  vc->minDownForce = s.downforce.min;
  vc->maxDownForce = s.downforce.max;
  vc->damage = dmg;
  // After the controller, which lists the car's lights.
  BuildLamps(root, looks);
  // A new car gets the first behaviour in the settings. With an empty list there is no element 0
  // to read, and the controller keeps the value it was created with.
  if (!VehicleSettings::Instance().behaviorTypes.empty())
    vc->behaviour = VehicleSettings::Instance().behaviorTypes[0];

  // The stats learn the catalogue entry when the catalogue hands the template out; until then
  // (a template loaded by its path alone) the car drives on this sheet's numbers.
  root->AddComponent<CarStats>()->bodyMaterial = root->GetComponent<Material>();
  // Smoke, fire, glass and explosion of a wrecked car, off until the damage calls them.
  GameObject* vfxGo = CreateObject("CarDeadVFX", &root->transform());
  // The four effect objects hang under this one, so they follow the car and start from the centre
  // of the body box.
  vfxGo->transform().SetLocalPosition(s.body.center);
  auto* vfx = vfxGo->AddComponent<CarDeadVFX>();
  vfx->FireFX = CreateObject("FireFX", &vfxGo->transform());
  vfx->SmokeFX = CreateObject("SmokeFX", &vfxGo->transform());
  vfx->ExplosionFX = CreateObject("ExplosionFX", &vfxGo->transform());
  vfx->GlassShatterFX = CreateObject("GlassShatterFX", &vfxGo->transform());
  vfx->GlassShatterFX->SetActive(false);
  return root;
}

bool RegisterCarTemplate(Engine& engine, const CarSheet& sheet) {
  if (SheetProblem p = CheckCarSheet(sheet)) {
    Log::Alert("content: car template refused: " + DescribeProblem(sheet, p));
    return false;
  }
  // The lambda holds its own copy of the sheet, so the template still works after the caller's
  // sheet is gone, and each run builds a separate car.
  engine.RegisterTemplate("ReadyCars/" + sheet.name, [sheet] { return BuildCar(sheet); });
  return true;
}

// The result of each registration is ignored on purpose: one refused sheet must not stop the rest.
// Names already taken are skipped, so an earlier registration wins over the sheet on disk.
void RegisterCarTemplates(Engine& engine) {
  for (const CarSheet& sheet : LoadCarSheets())
    if (!engine.HasTemplate("ReadyCars/" + sheet.name)) RegisterCarTemplate(engine, sheet);
}

}  // namespace content
