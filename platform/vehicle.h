// The vehicle kit: ray-cast wheels, the car controller with engine, gears, brakes, steering and
// nitro, AI drivers, damage hand-off, the car camera, the scene's vehicle list, the kit's
// settings, customisation, lights, the exhaust nitro effect and the mobile and keyboard controls.
//
// What the game may rely on (tests/platform/vehicle_test.cpp proves the main points):
// - A car is a Rigidbody with its colliders, a VehicleController on the same object and
//   WheelColliders on child objects. Every physics step the controller runs, in this order:
//   hooks.checkAirtime, inputs and engine, steering, wheel torques and brakes, nitro (usingNitro),
//   the ground check (isGrounded; hooks.afterGroundCheck while grounded), hooks.afterFixedStep.
//   The wheels then simulate (in their own step callback, after the controller's) and the world
//   steps. Every frame: inputs, hooks.checkReset, damage repair, wheel visuals, drift flag.
// - Contacts of the car's body run hooks.beforeContact first; a contact start with at least one
//   point, a relative speed of 5 m/s or more, the other object's layer in damage.damageFilter and
//   useDamage on is handed to VehicleDamage::OnCollision.
// - speed is km/h (body velocity × 3.6), set every step. direction is 1 forward, -1 reverse.
// - The game's own members (resets, airtime, nitro top-up, angular fix, repair, drag and
//   downforce of the step) plug into `hooks`; the kit never does their work itself.
// - The kit's settings, the player's controls, the scene's manager and the kit's spawn and
//   destroy events belong to one engine's run: every new Engine starts with the defaults, no
//   manager and no subscribers, exactly like a fresh process.
// - What the kit keeps of other objects (wheels, lights, body parts, waypoints, targets, the
//   ground under a wheel) it holds through Ref; one that is gone reads as empty and is passed
//   over: the car drives on its other wheels, the AI steps over a waypoint that is gone.
#pragma once

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/vehicle/BehaviourPreset.h"
#include "platform/vehicle/BrakeZone.h"
#include "platform/vehicle/DamageReceiver.h"
#include "platform/vehicle/JointProperties.h"
#include "platform/vehicle/NavMesh.h"
#include "platform/vehicle/NavMeshSettings.h"
#include "platform/vehicle/NavigationAgent.h"
#include "platform/vehicle/TouchButton.h"
#include "platform/vehicle/VehicleAiController.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleCustomization.h"
#include "platform/vehicle/VehicleDamage.h"
#include "platform/vehicle/VehicleExhaust.h"
#include "platform/vehicle/VehicleInputs.h"
#include "platform/vehicle/VehicleLight.h"
#include "platform/vehicle/VehicleMixer.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/vehicle/WaypointGraph.h"
#include "platform/vehicle/WaypointsContainer.h"
#include "platform/vehicle/WheelCollider.h"
#include "platform/vehicle/WheelFrictionCurve.h"
#include "platform/vehicle/WheelHit.h"
