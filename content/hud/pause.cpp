// The pause popup with photo mode.
#include <algorithm>
#include <memory>
#include <string>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "frontend/hud/InGameGUI.h"
#include "frontend/hud/MatchButtons.h"
#include "frontend/hud/PhotoModePanel.h"
#include "frontend/hud/PlayStartPanel.h"
#include "frontend/widgets/CustomButton.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

using namespace dm;

namespace match_ui {

using screen::Node;
using screen::Picture;
using screen::Text;

namespace {

// The logo photos carry: the game's name in white on a see-through dark plate over an orange
// rule. The plate's pixels blend into the photo, the letters and the rule replace it.
std::shared_ptr<const Image> MakeLogo() {
  Image text = TextImage("DENTMOOR", 40, Color::White(), true);
  // The padding gives 14 units at each side, 10 under the text and 8 over it: text of 200 by 40
  // makes a plate of 228 by 58. The minimums still leave a usable plate if the text comes out tiny
  // or empty.
  int w = std::max(64, text.width + 28), h = std::max(24, text.height + 18);
  auto logo = std::make_shared<Image>(w, h, Color{0.04f, 0.05f, 0.08f, 0.45f});
  for (int y = 0; y < text.height; ++y)
    for (int x = 0; x < text.width; ++x) {
      Color t = text.GetPixel(x, y);
      // A clear pixel adds nothing, so the plate shows through there.
      if (t.a <= 0) continue;
      Color under = logo->GetPixel(x + 14, y + 10);
      // Lays the letter over the plate with colours not multiplied by alpha, hence the division by
      // the new alpha. A half-covered white pixel gives 0.5 + 0.45 * 0.5 = 0.725, and red (0.5 +
      // 0.009) / 0.725, about 0.70. The divisor is above zero because t.a is.
      float a = t.a + under.a * (1 - t.a);
      logo->SetPixel(x + 14, y + 10,
                     Color{(t.r * t.a + under.r * under.a * (1 - t.a)) / a,
                           (t.g * t.a + under.g * under.a * (1 - t.a)) / a,
                           (t.b * t.a + under.b * under.a * (1 - t.a)) / a, a});
    }
  // Rows 0 to 3 only; the text starts at row 10, so the rule never cuts into it.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < w; ++x) logo->SetPixel(x, y, Color{1, 0.55f, 0.1f, 1});
  return logo;
}

}  // namespace

// Must run after BuildStartPanel, since it looks for the PlayStartPanel under the root and gives
// it a row. The row template it loads is the one RegisterHudContent registers under kPauseRow.
void BuildPause(GameObject* root, InGameGUI* gui) {
  GameObject* pause = Node("Pause", root);
  gui->popupPause = pause;
  Picture(pause, 1600, 700, 20)->color = Color{0, 0, 0, 0.6f};
  pause->AddComponent<ui::HitArea>();  // nothing under the pause takes a touch
  // Turns a method of InGameGUI into a click handler. The instance is looked up at the click, so a
  // button pressed after it is gone does nothing.
  auto call = [](void (InGameGUI::*fn)()) {
    return [fn] {
      if (InGameGUI::Instance) (InGameGUI::Instance.get()->*fn)();
    };
  };
  Button(pause, "BtnResume", {0, 120, 0}, call(&InGameGUI::PauseClose), 200, 60, 21);
  gui->buttonRestartPause =
      Button(pause, "BtnRestart", {0, 40, 0}, call(&InGameGUI::ButtonRestart), 200, 60, 21)
          ->gameObject();
  {
    // Starts with no handler so that the analytics call can be added ahead of the menu action; a
    // function passed to Button would be added first.
    CustomButton* menu = Button(pause, "BtnMenu", {0, -40, 0}, nullptr, 200, 60, 21);
    auto* exit = menu->gameObject()->AddComponent<ButtonExitForAnalytics>();
    exit->exitPoint = "pause";
    Ref<ButtonExitForAnalytics> e(exit);
    menu->myClickEvent.Add([e] {
      if (e) e->SendAnalytics();
    });
    menu->myClickEvent.Add(call(&InGameGUI::ButtonMenu));
  }
  Button(pause, "BtnNext", {0, -120, 0}, call(&InGameGUI::ButtonNext), 200, 60, 21);
  Button(
      pause, "BtnPhoto", {0, -200, 0},
      [] {
        // Looked up at the click because the photo panel is only built further down.
        if (PhotoModePanel::Instance) PhotoModePanel::Instance->OpenPhotoMode();
      },
      200, 60, 21);
  gui->pauseTargetContainer = Node("BonusTargets", pause, {-400, 0, 0});
  gui->pauseTargetParent = Grid(Node("Grid", gui->pauseTargetContainer.get()), 44);
  gui->pauseTargetItemPrefab = Engine::Get().LoadTemplate(kPauseRow);
  // The start panel's collect-all-doubled row: the last row of the pause grid, shown once a
  // free-ride target waits.
  if (auto* start = root->GetComponentInChildren<PlayStartPanel>(true)) {
    // TargetRow returns a free object, so it is put into the grid by hand. Built without a collect
    // button, the whole row is made clickable instead.
    BonusTargetItem* x2 = TargetRow("CollectX2", true, false, false);
    x2->gameObject()->transform().SetParent(&gui->pauseTargetParent->gameObject()->transform(),
                                            false);
    Ref<BonusTargetItem> self(x2);
    x2->gameObject()->AddComponent<ui::HitArea>();
    auto* b = x2->gameObject()->AddComponent<CustomButton>();
    b->myClickEvent.Add([self] {
      if (self) self->ButtonCollectX2();
    });
    x2->gameObject()->SetActive(false);
    start->btnCollectX2 = x2;
  }
  pause->SetActive(false);

  // Hangs from the root, not from the popup, so it can show while the pause is hidden.
  GameObject* photo = Node("PhotoMode", root);
  auto* pm = photo->AddComponent<PhotoModePanel>();
  pm->logoImage = MakeLogo();
  // The controls are a child node, so hiding them leaves the PhotoModePanel's own node active.
  GameObject* panel = Node("Panel", photo);
  pm->panel = panel;
  using Handler = void (PhotoModePanel::*)(ui::Slider*);
  Ref<PhotoModePanel> self(pm);
  // Builds one slider with its value text and stores both in the panel's fields, which come in by
  // reference. The change handler copies `self` and `h`, since it runs long after this function
  // has returned.
  auto slider = [&](const std::string& name, float y, Ref<ui::Slider>& s, Ref<ui::Label>& t,
                    Handler h) {
    GameObject* go = Node(name, panel, {-400, y, 0});
    auto* sl = go->AddComponent<ui::Slider>();
    sl->width = 300;
    sl->height = 30;
    sl->depth = 16;  // above the drag lock
    go->AddComponent<ui::HitArea>();
    sl->onChange.Add([self, h](ui::ProgressBar* bar) {
      // The event passes the base type, and the cast gives back the slider the handler takes.
      if (self) (self.get()->*h)(dynamic_cast<ui::Slider*>(bar));
    });
    s = sl;
    t = Text(go, "Value", "", {200, 0, 0});
  };
  slider("Fov", 100, pm->FovSlider, pm->FovText, &PhotoModePanel::SetFovBySlider);
  slider("Tilt", 40, pm->TiltSlider, pm->TiltText, &PhotoModePanel::SetTiltBySlider);
  slider("Distance", -20, pm->DistanceSlider, pm->DistanceText,
         &PhotoModePanel::SetDistanceBySlider);
  Button(
      panel, "BtnClose", {500, 300, 0},
      [] {
        if (PhotoModePanel::Instance) PhotoModePanel::Instance->ClosePhotoMode();
      },
      160, 60, 17);
  Button(
      panel, "BtnShoot", {500, -300, 0},
      [] {
        if (PhotoModePanel::Instance) PhotoModePanel::Instance->TakePhoto();
      },
      160, 60, 17);
  panel->SetActive(false);

  // An unseen sheet over the whole screen that takes touches while shown. Depth 15 puts it under
  // the photo sliders at 16 and buttons at 17, which keep working, and over the play buttons at
  // their default 5.
  gui->dragLock = Node("DragLock", root, {}, false);
  Picture(gui->dragLock.get(), 1600, 700, 15)->SetAlpha(0);
  gui->dragLock->AddComponent<ui::HitArea>();
}

}  // namespace match_ui
