#include "content/content.h"

#include "content/physics_content.h"
#include "platform/engine.h"

void RegisterContent(dm::Engine& engine) {
  content::RegisterPhysicsContent(engine);
  // The first scene. The game's start-up fills it; until then it is an empty stage.
  if (!engine.HasScene("Start")) engine.RegisterScene({"Start", [] {}, 0.02f});
}
