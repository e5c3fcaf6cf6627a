// Part of the vehicle kit (platform/vehicle.h says what the game may rely on).
#pragma once

namespace dm {

class VehicleController;

namespace VehicleCustomization {
// Swaps every wheel's model for the rim template of that index in VehicleSettings::wheels.
bool ChangeWheels(VehicleController* car, int index);
void SetFrontCambers(VehicleController* car, float degrees);
void SetRearCambers(VehicleController* car, float degrees);
void SetFrontSuspensionsDistances(VehicleController* car, float distance);
void SetRearSuspensionsDistances(VehicleController* car, float distance);
}  // namespace VehicleCustomization

}  // namespace dm
