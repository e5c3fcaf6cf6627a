#include "content/content.h"

#include "platform/engine.h"

void RegisterContent(dm::Engine& engine) {
  // The first scene. The game's start-up fills it; until then it is an empty stage.
  if (!engine.HasScene("Start")) engine.RegisterScene({"Start", [] {}, 0.02f});
}
