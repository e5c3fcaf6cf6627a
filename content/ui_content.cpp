// The widgets test screen: a small authored screen with the game's buttons, panel tweens, tabs,
// popups and shop tiles, used by the headless runs and tests to drive the shared widgets.
#include "frontend/widgets/ActionOnDisable.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/GridReposer.h"
#include "frontend/widgets/TabSwitcher.h"
#include "frontend/widgets/TweenOnEnable.h"
#include "frontend/widgets/UILocker.h"
#include "platform/engine.h"
#include "platform/ui.h"

void RegisterUiContent(dm::Engine& engine);

using namespace dm;

namespace {

GameObject* Node(const std::string& name, GameObject* parent, Vec3 pos = {}) {
  GameObject* go = CreateObject(name, parent ? &parent->transform() : nullptr);
  go->transform().SetLocalPosition(pos);
  return go;
}

ui::Sprite* Picture(GameObject* go, float w, float h, int depth = 0) {
  auto* s = go->AddComponent<ui::Sprite>();
  s->width = w;
  s->height = h;
  s->depth = depth;
  return s;
}

ui::Label* Text(GameObject* parent, const std::string& name, const std::string& text) {
  auto* l = Node(name, parent)->AddComponent<ui::Label>();
  l->text = text;
  return l;
}

CustomButton* Button(GameObject* parent, const std::string& name, Vec3 pos, int depth = 1) {
  GameObject* go = Node(name, parent, pos);
  Picture(go, 160, 60, depth);
  go->AddComponent<ui::HitArea>();
  auto* b = go->AddComponent<CustomButton>();
  b->_soundName = "UI_click";
  return b;
}

void BuildWidgetsScreen() {
  GameObject* ui = Node("UI", nullptr);
  ui->AddComponent<ui::Root>();

  // The locker sits above everything and covers the whole screen.
  GameObject* locker = Node("Locker", ui);
  locker->AddComponent<ui::Panel>()->depth = 100;
  Picture(locker, 4000, 4000);
  locker->AddComponent<ui::HitArea>();
  locker->AddComponent<UILocker>();

  // The main page: a fading, sliding panel with buttons of each kind.
  GameObject* menu = Node("Menu", ui);
  menu->AddComponent<ui::Panel>()->depth = 1;
  auto* fade = menu->AddComponent<ui::TweenAlpha>();
  fade->from = 0;
  fade->to = 1;
  auto* slide = menu->AddComponent<ui::TweenPosition>();
  slide->from = {0, -100, 0};
  slide->to = {0, 0, 0};
  auto* entrance = menu->AddComponent<TweenOnEnable>();
  entrance->tweenAlphas.push_back(fade);
  entrance->tweenPositions.push_back(slide);
  Text(menu, "Title", ui::Bold("DENTMOOR"));

  GameObject* shop = Node("Shop", ui);
  shop->AddComponent<ui::Panel>()->depth = 2;
  Text(shop, "Title", "Shop");
  shop->SetActive(false);

  CustomButton* toShop = Button(menu, "BtnShop", {0, 100, 0});
  toShop->isTS = true;
  toShop->toOpen = shop;
  toShop->toClose = menu;
  toShop->analyticsName = "OpenShop";

  CustomButton* plain = Button(menu, "BtnPlain", {0, 0, 0});
  plain->toOpen = shop;

  CustomButton* exit = Button(menu, "BtnExit", {0, -100, 0});
  exit->isTweenAllReverse = true;
  exit->toClose = menu;

  CustomButton* back = Button(shop, "BtnBack", {0, -200, 0});
  back->isTS = true;
  back->toOpen = menu;
  back->toClose = shop;

  // Two tab pages with their highlighted button states.
  GameObject* tabs = Node("Tabs", menu, {300, 0, 0});
  auto* switcher = tabs->AddComponent<TabSwitcher>();
  for (int i = 0; i < 2; ++i) {
    std::string n = std::to_string(i);
    GameObject* on = Node("TabOn" + n, tabs);
    GameObject* page = Node("Page" + n, tabs);
    on->SetActive(false);
    page->SetActive(false);
    switcher->btnsOn.push_back(on);
    switcher->tabs.push_back(page);
    CustomButton* b = Button(tabs, "Tab" + n, {0, 80.0f * i, 0});
    b->myClickEvent.Add(switcher, [switcher, i] { switcher->SelectTab(i); });
  }

  // A scroll list whose cells per line fit the panel.
  GameObject* list = Node("List", menu, {-300, 0, 0});
  auto* listPanel = list->AddComponent<ui::Panel>();
  listPanel->clipping = ui::Panel::Clipping::SoftClip;
  listPanel->clipSize = {500, 300};
  listPanel->depth = 3;
  auto* scroll = list->AddComponent<ui::ScrollView>();
  scroll->movement = ui::ScrollView::Movement::Vertical;
  GameObject* grid = Node("Grid", list);
  auto* g = grid->AddComponent<ui::Grid>();
  g->cellWidth = 120;
  g->cellHeight = 120;
  for (int i = 0; i < 7; ++i) Picture(Node("Cell" + std::to_string(i), grid), 100, 100);
  auto* reposer = list->AddComponent<GridReposer>();
  reposer->myGrid = g;
  reposer->myScrollView = scroll;
}

}  // namespace

void RegisterUiContent(Engine& engine) {
  if (!engine.HasScene("WidgetsTest"))
    engine.RegisterScene({"WidgetsTest", BuildWidgetsScreen, 0.01f});
}
