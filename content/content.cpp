#include "content/content.h"

#include "content/physics_content.h"
#include "content/state_content.h"
#include "platform/engine.h"

void RegisterUiContent(dm::Engine& engine);  // content/ui_content.cpp

void RegisterContent(dm::Engine& engine) {
  RegisterStateContent(engine);
  content::RegisterPhysicsContent(engine);
  RegisterUiContent(engine);
  // Last: stand-ins only for what no area above registered.
  RegisterMissingContentShells(engine);
}
