// The car templates ("ReadyCars/" + name), built from the cars' handling sheets.
#pragma once

#include "content/car_sheet.h"

namespace dm {
class Engine;
class GameObject;
}  // namespace dm

namespace content {

// Builds the car's objects; throws dm::ContentError for a bad sheet.
dm::GameObject* BuildCar(const CarSheet& sheet);
// Registers "ReadyCars/" + name; a bad sheet is refused with one alert and false.
bool RegisterCarTemplate(dm::Engine& engine, const CarSheet& sheet);
// Registers a template for every sheet of the content root that no one has registered yet.
void RegisterCarTemplates(dm::Engine& engine);

}  // namespace content
