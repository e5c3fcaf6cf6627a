// The match screens' root "MatchUI": the HUD, the start panel, the pause popup, the results, the
// respawn splash and the input lock, each built in the file named after it; and the templates
// the screens and the race instantiate (bonus-target rows, "BotCanvas", "UI/RaceIndicator").
#include "content/hud/match_ui_parts.h"
#include "content/hud_content.h"
#include "content/screen_parts.h"
#include "frontend/hud/BonusTargetItem.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/widgets/UILocker.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;
using namespace match_ui;

GameObject* BuildMatchScreens() {
  BuildBatch batch;
  GameObject* root = CreateObject("MatchUI");
  root->AddComponent<ui::Root>();
  auto* gui = root->AddComponent<InGameGUI>();
  BuildHud(root, gui);
  BuildStartPanel(root, gui);
  BuildPause(root, gui);
  BuildResults(root, gui);
  BuildSplash(root, gui);
  GameObject* locker = screen::Node("UILocker", root, {}, false);
  screen::Picture(locker, 1600, 700, 100)->SetAlpha(0);
  locker->AddComponent<ui::HitArea>();
  locker->AddComponent<UILocker>();
  return root;
}

void RegisterHudContent(Engine& engine) {
  engine.RegisterTemplate(
      kHudRow, [] { return TargetRow("HudTargetRow", false, false, true)->gameObject(); });
  engine.RegisterTemplate(
      kPauseRow, [] { return TargetRow("PauseTargetRow", true, true, false)->gameObject(); });
  engine.RegisterTemplate(
      kStartRow, [] { return TargetRow("StartTargetRow", true, false, false)->gameObject(); });
  engine.RegisterTemplate("BotCanvas", [] { return BuildBotCanvas(); });
  engine.RegisterTemplate("UI/RaceIndicator", [] { return BuildRaceIndicator(); });
}
