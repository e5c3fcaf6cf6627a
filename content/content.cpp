#include "content/content.h"

#include "content/hud_content.h"
#include "content/physics_content.h"
#include "content/state_content.h"
#include "platform/engine.h"

void RegisterUiContent(dm::Engine& engine);  // content/ui_content.cpp

void RegisterContent(dm::Engine& engine) {
  RegisterStateContent(engine);
  content::RegisterPhysicsContent(engine);
  // The first scene. The game's start-up fills it; until then it is an empty stage.
  if (!engine.HasScene("Start")) engine.RegisterScene({"Start", [] {}, 0.02f});
  RegisterUiContent(engine);
  RegisterHudContent(engine);
}
