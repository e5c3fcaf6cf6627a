// The HUD marks that stand for world points: the race's next gate, free ride's nearest coin and
// every opponent in a derby. Each is an indicator-kit mark with the look the HUD draws for it.
#include "content/hud/IndicatorLook.h"
#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

namespace {

ui::Indicator* Mark(const char* name, Color color, float iconSize) {
  GameObject* go = CreateObject(name);
  auto* mark = go->AddComponent<ui::Indicator>();
  mark->showOnScreen = true;
  mark->showOffScreen = true;
  mark->edgeMargin = 48;
  mark->color = color;
  go->AddComponent<IndicatorLook>()->iconSize = iconSize;
  return mark;
}

}  // namespace

GameObject* BuildRaceIndicator() {
  // The race colours the icon by the gate it stands over.
  return Mark("RaceIndicator", Color::White(), 24)->gameObject();
}

GameObject* BuildFreemodeIndicator() {
  // Free ride holds it over the nearest coin itself.
  return Mark("FreemodeIndicator", screen::kGold, 22)->gameObject();
}

GameObject* BuildDerbyIndicator() {
  // A child of the opponent's car: over its roof, above the health plate. The car's health
  // recolours it as the car is damaged and takes it away when the car is wrecked.
  ui::Indicator* mark = Mark("DerbyIndicator", Color{1, 0.25f, 0.2f, 1}, 16);
  mark->worldOffset = {0, 3, 0};
  return mark->gameObject();
}

}  // namespace match_ui
