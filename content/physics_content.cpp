/*
 * Names the car layers, then registers the test oval scene, car templates and driver figure,
 * skipping a scene that already exists.
 */
#include "content/physics_content.h"

#include "content/car_body.h"
#include "content/driver_figure.h"
#include "platform/engine.h"

namespace content {

void RegisterPhysicsContent(dm::Engine& engine) {
  NameCarLayers();
  if (!engine.HasScene("PhysicsTestOval"))
    engine.RegisterScene({"PhysicsTestOval", [] { BuildTestOval(); }, 0.02f});
  RegisterCarTemplates(engine);
  RegisterDriverFigure(engine);
}

}  // namespace content
