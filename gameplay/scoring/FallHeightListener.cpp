/*
 * Tracks each flight's peak and compares it with the height on landing.
 */
#include "gameplay/scoring/FallHeightListener.h"

void FallHeightListener::OnUpdate() {
  dm::VehicleController* car = PlayerCar();
  if (!car) return;
  float height = car->transform()->position().y;
  if (car->airtimeNow) {
    if (height > highest) highest = height;
    return;
  }
  if (highest - height >= needHeight) AddValue();
  // Clears the peak, so later frames on the ground do not count the landing again.
  highest = kNoFlight;
}
