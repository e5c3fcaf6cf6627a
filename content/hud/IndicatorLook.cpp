/*
 * Keeps a drawn mark in step with the ui::Indicator on the same object. A late update refreshes
 * the indicator, builds the mark if there is none yet, then copies visibility, position and colour
 * to it. The mark hangs under a screen root and not under this object, so disabling and destroying
 * are passed on to it explicitly.
 */
#include "content/hud/IndicatorLook.h"

#include <cmath>

#include "content/screen_parts.h"

using namespace dm;

namespace {

// The match HUD's root, else any screen root.
ui::Root* HudRoot() {
  ui::Root* any = nullptr;
  for (ui::Root* r : ui::Root::All()) {
    if (r->gameObject()->name == "MatchUI") return r;
    if (!any) any = r;
  }
  return any;
}

}  // namespace

void IndicatorLook::MakeMark() {
  ui::Root* root = HudRoot();
  // Without a screen root mark_ stays null, so OnLateUpdate tries again on the next frame.
  if (!root) return;
  Transform* hud = root->transform()->Find("HUD");
  GameObject* parent = hud ? hud->gameObject() : root->gameObject();
  GameObject* go = screen::Node(gameObject()->name + "Mark", parent);
  // Under the HUD's buttons and labels.
  icon_ = screen::Picture(go, iconSize, iconSize, 1);
  pointer_ = screen::Picture(screen::Node("Pointer", go), pointerSize, pointerSize, 1);
  mark_ = go;
}

void IndicatorLook::OnLateUpdate() {
  if (!indicator_) indicator_ = GetComponent<ui::Indicator>();
  ui::Indicator* ind = indicator_.get();
  if (!ind) return;
  // Projected now, whichever of the two late calls runs first.
  ind->Refresh();
  if (!mark_) MakeMark();
  GameObject* go = mark_.get();
  if (!go) return;
  const bool show = ind->visible();
  if (go->activeSelf() != show) go->SetActive(show);
  if (!show) return;
  ui::Root* root = ui::Root::Of(go);
  if (!root) return;
  Vec2 v = root->ScreenToVirtual(ind->screenPoint());
  // Goes through world space because the mark may hang under "HUD", whose own offset would shift a
  // root-local point.
  go->transform().SetPosition(root->transform()->TransformPoint({v.x, v.y, 0}));
  if (ui::Sprite* icon = icon_.get()) icon->color = ind->color;
  if (ui::Sprite* pointer = pointer_.get()) {
    GameObject* p = pointer->gameObject();
    const bool off = !ind->onScreen();
    if (p->activeSelf() != off) p->SetActive(off);
    if (off) {
      // Clockwise from straight up, between the icon and the point.
      float a = ind->direction() * kDeg2Rad, r = (iconSize + pointerSize) * 0.5f + 2;
      // With the default sizes r is (22 + 9) * 0.5 + 2 = 17.5, so a direction of 90 puts the
      // pointer at (17.5, 0), right of the icon.
      p->transform().SetLocalPosition({std::sin(a) * r, std::cos(a) * r, 0});
      pointer->color = ind->color;
    }
  }
}

void IndicatorLook::OnDisable() {
  if (GameObject* go = mark_.get()) go->SetActive(false);
}

void IndicatorLook::OnDestroy() {
  if (GameObject* go = mark_.get()) Destroy(go);
}
