#include "content/physics_content.h"

#include "platform/engine.h"

namespace content {

void RegisterPhysicsContent(dm::Engine& engine) {
  if (!engine.HasScene("PhysicsTestOval"))
    engine.RegisterScene({"PhysicsTestOval", [] { BuildTestOval(); }, 0.02f});
  RegisterCarTemplates(engine);
}

}  // namespace content
