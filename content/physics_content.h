// The vehicle kit's content: the car templates ("ReadyCars/" + name) built from the cars' handling
// sheets, the standing driver ("Characters/Maneken") and the physics test oval.
#pragma once

#include "content/car_builder.h"
#include "content/car_sheet.h"
#include "content/test_oval.h"

namespace dm {
class Engine;
}  // namespace dm

namespace content {

// The scene "PhysicsTestOval" and a template for every car sheet, each unless registered already,
// and the standing driver figure.
void RegisterPhysicsContent(dm::Engine& engine);

}  // namespace content
