// The match screens' root "MatchUI": the HUD, the start panel, the pause popup, the results, the
// respawn splash and the input lock, each built in the file named after it; and the templates
// the screens and the modes instantiate (bonus-target rows, "BotCanvas", the "UI/...Indicator"
// marks).
#include <cctype>
#include <string>

#include "content/devtools_content.h"
#include "content/hud/match_ui_parts.h"
#include "content/hud_content.h"
#include "content/profile_content.h"
#include "content/screen_parts.h"
#include "frontend/hud/HudKeys.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/UILocker.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;
using namespace match_ui;

namespace {

// A button's caption from its name, for buttons that carry no text of their own: "BtnSlowMo"
// reads "SLOW MO".
void AddCaptions(GameObject* root) {
  for (CustomButton* b : root->GetComponentsInChildren<CustomButton>(true)) {
    if (b->gameObject()->GetComponentInChildren<ui::Label>(true)) continue;
    std::string name = b->gameObject()->name, out;
    if (name.rfind("Btn", 0) == 0) name = name.substr(3);
    for (size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
          !std::isupper(static_cast<unsigned char>(name[i - 1])))
        out += ' ';
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    ui::Label* l = screen::Text(b->gameObject(), "Caption", out);
    l->fontSize = 18;
    l->depth = 50;
  }
}

}  // namespace

GameObject* BuildMatchScreens() {
  BuildBatch batch;
  GameObject* root = CreateObject("MatchUI");
  root->AddComponent<ui::Root>();
  auto* gui = root->AddComponent<InGameGUI>();
  BuildHud(root, gui);
  BuildComboPanel(gui->popupHUD.get());
  BuildStartPanel(root, gui);
  BuildPause(root, gui);
  BuildResults(root, gui);
  BuildSplash(root, gui);
  BuildOnlineHud(root, gui);
  // The daily quests and the player's profile are in every match as in the menu: on the pause
  // screen, the profile at its top left.
  if (GameObject* pause = gui->popupPause.get()) {
    content::BuildQuestsScreen(pause);
    content::BuildProfileButton(screen::Node("TopPanel", pause, {0, 290, 0}));
  }
  GameObject* locker = screen::Node("UILocker", root, {}, false);
  screen::Picture(locker, 1600, 700, 100)->SetAlpha(0);
  locker->AddComponent<ui::HitArea>();
  locker->AddComponent<UILocker>();
  AddCaptions(root);
  // The desktop's keys press the buttons above.
  auto* keys = root->AddComponent<HudKeys>();
  auto button = [root](const char* path) {
    Transform* t = root->transform().Find(path);
    return t ? t->gameObject()->GetComponent<CustomButton>() : nullptr;
  };
  keys->reset = button("HUD/ControlButtons/BtnReset");
  keys->camera = button("HUD/ControlButtons/BtnCamera");
  keys->pause = button("HUD/ControlButtons/BtnPause");
  keys->resume = button("Pause/BtnResume");
  keys->closePhoto = button("PhotoMode/Panel/BtnClose");
  content::BuildDevTools(root);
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
  engine.RegisterTemplate("UI/FreemodeIndicator", [] { return BuildFreemodeIndicator(); });
  engine.RegisterTemplate("UI/DerbyIndicator", [] { return BuildDerbyIndicator(); });
  engine.RegisterTemplate("UI/PlayerIndicator", [] { return BuildPlayerIndicator(); });
}
