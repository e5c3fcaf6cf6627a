// What a car template carries besides its handling: the body parts that come off with their
// pieces and windows, the seated driver figure with its steering wheel, and the layers these use.
#pragma once

#include "content/car_sheet.h"

namespace dm {
class GameObject;
}  // namespace dm

namespace content {

// The project's layers for car bodies: loose parts, the seated and the ejected driver and the
// paint layer. Names them in the current engine (once; a name already given is kept) and keeps
// the seated driver and the paint layer out of every contact.
void NameCarLayers();
int SeatedDriverLayer();

// The car's detachable parts, each under the car at its place.
void BuildParts(dm::GameObject* car, const CarSheet& sheet);
// The seated figure, its steering wheel and the car's figure holder.
dm::GameObject* BuildDriver(dm::GameObject* car, const CarSheet::Driver& driver);

}  // namespace content
