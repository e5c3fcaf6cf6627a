// The HUD marks that stand for world points: the race's next-gate marker.
#include "content/hud/match_ui_parts.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

GameObject* BuildRaceIndicator() {
  GameObject* go = CreateObject("RaceIndicator");
  auto* mark = go->AddComponent<ui::Indicator>();
  mark->showOnScreen = true;
  mark->showOffScreen = true;
  mark->edgeMargin = 48;
  return go;
}

}  // namespace match_ui
