// The start panel shown before the start tap: each mode's title and goals (the derby's bot count
// with its buttons), the bonus-target rows and the start button.
#include <string>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/MatchButtons.h"
#include "frontend/hud/PlayStartPanel.h"
#include "frontend/widgets/CustomButton.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

using screen::Node;
using screen::Picture;
using screen::Text;

// Builds the panel's object tree and stores each part that changes later in a PlayStartPanel
// field. Goals exist twice, once for offline and once for online play, and each set has one group
// per mode, so a match needs one group out of six.
void BuildStartPanel(GameObject* root, InGameGUI* gui) {
  GameObject* go = Node("StartPanel", root);
  gui->playStart = go;
  auto* p = go->AddComponent<PlayStartPanel>();
  p->description = Text(go, "Description", "", {0, 200, 0});
  const char* modes[] = {"Race", "Freeride", "Derby"};
  GameObject* titles = Node("Titles", go, {0, 260, 0});
  GameObject* offline = Node("GoalsOffline", go);
  GameObject* online = Node("GoalsOnline", go);
  // All four lists are filled in the same pass, so one index means the same mode in each: 0 race,
  // 1 free ride, 2 derby. The fixed indices further down rely on this order. The groups start
  // hidden.
  for (int m = 0; m < 3; ++m) {
    GameObject* t = Node(modes[m], titles, {}, false);
    p->titleSwitch.push_back(t);
    p->titleLevelNum.push_back(Text(t, "Title"));
    p->goalsSwitchOffline.push_back(Node(modes[m], offline, {}, false));
    p->goalsSwitchOnline.push_back(Node(modes[m], online, {}, false));
  }
  // Three rows 60 apart: y is 80, 20 and -40.
  for (int i = 0; i < 3; ++i)
    p->goalsRaceOffline.push_back(GoalRow(p->goalsSwitchOffline[0].get(),
                                          "Goal" + std::to_string(i + 1), {0, 80.0f - 60 * i, 0}));
  p->goalFreemodeOffline = GoalRow(p->goalsSwitchOffline[1].get(), "Goal", {0, 80, 0});
  p->coinsCollectedText = Text(p->goalsSwitchOffline[1].get(), "CoinsCollected", "", {0, 20, 0});
  {
    GameObject* derby = p->goalsSwitchOffline[2].get();
    // The click handlers keep a Ref and test it, so a click after the panel is gone does nothing.
    Ref<PlayStartPanel> self(p);
    p->botsCountText = Text(derby, "BotsCount", "2", {0, 80, 0});
    p->btnBotsMinus = Button(
                          derby, "BtnMinus", {-80, 80, 0},
                          [self] {
                            if (self) self->BtnMinus();
                          },
                          50, 50)
                          ->gameObject();
    p->btnBotsPlus = Button(
                         derby, "BtnPlus", {80, 80, 0},
                         [self] {
                           if (self) self->BtnPlus();
                         },
                         50, 50)
                         ->gameObject();
    p->coinReward = Text(derby, "CoinReward", "", {-40, 20, 0});
    p->expReward = Text(derby, "ExpReward", "", {40, 20, 0});
  }
  // Online, free ride has three goals like the race, while offline it has a single one.
  for (int i = 0; i < 3; ++i) {
    p->goalsRaceOnline.push_back(GoalRow(p->goalsSwitchOnline[0].get(),
                                         "Goal" + std::to_string(i + 1), {0, 80.0f - 60 * i, 0}));
    p->goalsFreemodeOnline.push_back(GoalRow(
        p->goalsSwitchOnline[1].get(), "Goal" + std::to_string(i + 1), {0, 80.0f - 60 * i, 0}));
  }
  p->derbyOnlineCoinReward = Text(p->goalsSwitchOnline[2].get(), "CoinReward", "", {0, 20, 0});

  p->bonusTargetContainer = Node("BonusTargets", go, {0, -140, 0});
  p->bonusTargetParent = Grid(Node("Grid", p->bonusTargetContainer.get()), 44);
  // Only the row template is fetched here; the grid starts out empty.
  p->bonusTargetItemPrefab = Engine::Get().LoadTemplate(kStartRow);
  // The panel's collect-all-doubled row stands last in the pause popup's target grid, where the
  // waiting free-ride targets are collected (see BuildPause).

  // The whole panel is the start button: a tap anywhere starts the match.
  GameObject* start = Node("BtnStart", go, {0, 0, 0});
  Picture(start, 1600, 700, 1)->color = Color{0, 0, 0, 0.25f};
  start->AddComponent<ui::HitArea>();
  auto* bs = start->AddComponent<ButtonStart>();
  // ButtonStart sits on the same object as the CustomButton, and the click is passed on to it
  // through a checked Ref.
  Ref<ButtonStart> s(bs);
  auto* cb = start->AddComponent<CustomButton>();
  cb->_soundName = "UI_click";
  cb->myClickEvent.Add([s] {
    if (s) s->TapToStart();
  });
  Text(start, "Text", "TAP TO START", {0, -260, 0});
  // The list gets the panel's root, so titles, goals, bonus rows and the start button go away
  // together.
  p->hideOnStart.push_back(go);
}

}  // namespace match_ui
