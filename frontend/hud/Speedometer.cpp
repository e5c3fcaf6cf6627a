/*
 * Refreshes the player car's speed and unit labels after the frame's updates.
 */
#include "frontend/hud/Speedometer.h"

#include "frontend/hud/MatchLinks.h"
#include "platform/localization.h"

void Speedometer::OnLateUpdate() {
  // Looked up again until a car exists, then kept.
  if (!controllerV3) controllerV3 = MatchLinks::PlayerCar();
  dm::VehicleController* car = controllerV3.get();
  if (!car) return;
  bool kmh = dm::VehicleSettings::Instance().units == dm::SpeedUnit::KMH;
  // 100 km/h reads as 62.
  float speed = kmh ? car->speed : car->speed * 0.62f;
  if (speedText) speedText->text = dm::ui::format::Number(speed, "0");
  if (speedType) speedType->text = dm::Texts::Get(kmh ? "kmh" : "mh");
}
