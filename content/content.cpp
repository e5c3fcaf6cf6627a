#include "content/content.h"

#include "content/physics_content.h"
#include "content/state_content.h"
#include "platform/engine.h"

void RegisterContent(dm::Engine& engine) {
  RegisterStateContent(engine);
  content::RegisterPhysicsContent(engine);
}
