#include "content/hud_content.h"

#include "platform/engine.h"

dm::GameObject* BuildMatchScreens() {
  return dm::CreateObject("MatchUI");
}

void RegisterHudContent(dm::Engine& /*engine*/) {}
