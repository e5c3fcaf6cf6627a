// What a car template carries besides its handling: the body parts that come off with their
// pieces and windows, the seated driver figure with its steering wheel, and the layers these use.
#pragma once

#include <memory>
#include <vector>

#include "content/car_sheet.h"
#include "platform/render.h"

namespace content {

// The project's layers for car bodies: loose parts, the seated and the ejected driver and the
// paint layer. Names them in the current engine (once; a name already given is kept) and keeps
// the seated driver and the paint layer out of every contact.
void NameCarLayers();
int SeatedDriverLayer();

// The materials a car's looks share: the body's (the car's own Material), the glass, the
// car-light material its lamps start from, the calipers' and the driver's. Call it once the car's
// Material has its colour.
struct CarMaterials {
  dm::Material* body = nullptr;
  // The body parts' paint: the body's colour, apart from the body material so that the paint
  // layer's scratches go on the body surface (whose origin is the car's) and its rays meet it.
  dm::Material* panels = nullptr;
  dm::Material* glass = nullptr;
  dm::Material* carLight = nullptr;
  dm::Material* caliper = nullptr;
  dm::Material* driver = nullptr;
};
CarMaterials BuildMaterials(dm::GameObject* car);
// A box's surface as a mesh, its vertices on a grid about `spacing` apart (at least the corners),
// so the nearest vertex to a point on it is never far.
std::shared_ptr<dm::Mesh> BoxMesh(dm::Vec3 size, dm::Vec3 center, float spacing);
// Draws the object as a box in the given materials.
void DrawAsBox(dm::GameObject* go, dm::Vec3 size, dm::Vec3 center,
               std::vector<dm::Ref<dm::Material>> materials, float spacing = 10);

// The body surface the scratches go on and the paint layer over it (inactive until prepared).
void BuildBodySurface(dm::GameObject* car, const CarSheet& sheet, const CarMaterials& m);
// Lamps for the kit lights, driven through the car's own copy of the car-light material.
void BuildLamps(dm::GameObject* car, const CarMaterials& m);
// The car's detachable parts, each under the car at its place.
void BuildParts(dm::GameObject* car, const CarSheet& sheet, const CarMaterials& m);
// The seated figure, its steering wheel and the car's figure holder.
dm::GameObject* BuildDriver(dm::GameObject* car, const CarSheet::Driver& driver,
                            const CarMaterials& m);

}  // namespace content
