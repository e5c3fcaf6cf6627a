// The respawn splash: a full-screen dim that fades in and back out.
#include <string>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/MatchButtons.h"
#include "frontend/widgets/PopupManager.h"
#include "platform/engine.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

using screen::Node;
using screen::Picture;
using screen::Text;

// Builds the splash switched off and hands its BackGround to the gui. The dim is a child with its
// own alpha tween, which BackGround reaches through its tweeners list, at the speed set by
// tweenTime.
void BuildSplash(GameObject* root, InGameGUI* gui) {
  GameObject* go = Node("Splash", root);
  auto* bg = go->AddComponent<BackGround>();
  GameObject* dim = Node("Dim", go);
  auto* s = Picture(dim, 1600, 700, 40);
  s->color = Color{0, 0, 0, 1};
  auto* fade = dim->AddComponent<ui::TweenAlpha>();
  fade->from = 0;
  fade->to = 1;
  fade->duration = bg->tweenTime;
  // The tween waits disabled, so building the screen starts no fade.
  fade->SetEnabled(false);
  bg->tweeners.push_back(fade);
  gui->splash = bg;
  go->SetActive(false);
}

}  // namespace match_ui
