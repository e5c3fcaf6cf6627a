// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

namespace dm {

// The controller's inputs, from the player, the AI or the network.
struct VehicleInputs {
  float throttle = 0, brake = 0, steer = 0, handbrake = 0, boost = 0, clutch = 0;
};

}  // namespace dm
