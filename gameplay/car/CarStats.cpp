#include "gameplay/car/CarStats.h"

#include "gameplay/car/CarHealth.h"

// The upgrades, the bot tuning and the look come with the car's stats; until then a car drives
// on its template's numbers.
void CarStats::OnCreate() {
  carControllerV3 = GetComponent<dm::VehicleController>();
}
void CarStats::GetStats() {}
void CarStats::SetSpecs() {}
void CarStats::SetCustomization() {}
void CarStats::SetStats() {
  SetSpecs();
  SetCustomization();
}
void CarStats::SetRims(int /*id*/) {}
void CarStats::SetSuspension(float /*val*/) {}
void CarStats::SetCamber(float /*val*/) {}
void CarStats::SetSkin(int /*id*/) {}
