// The HUD marks that stand for world points: the race's next-gate marker, free ride's marker
// over the nearest coin.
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

GameObject* BuildFreemodeIndicator() {
  GameObject* go = CreateObject("FreemodeIndicator");
  auto* mark = go->AddComponent<ui::Indicator>();
  mark->showOnScreen = true;
  mark->showOffScreen = true;
  mark->edgeMargin = 48;
  mark->color = Color{1, 0.82f, 0.1f, 1};
  return go;
}

}  // namespace match_ui
