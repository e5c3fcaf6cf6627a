// The widgets test screen: a small authored screen with the game's buttons, panel tweens, tabs,
// popups and shop tiles, used by the headless runs and tests to drive the shared widgets.
#include "content/screen_parts.h"
#include "frontend/widgets/ActionOnDisable.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/GridReposer.h"
#include "frontend/widgets/Item.h"
#include "frontend/widgets/PopupManager.h"
#include "frontend/widgets/TabSwitcher.h"
#include "frontend/widgets/TweenOnEnable.h"
#include "frontend/widgets/UILocker.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

void RegisterUiContent(dm::Engine& engine);

using namespace dm;

namespace {

using screen::Node;
using screen::Picture;
using screen::Text;

CustomButton* Button(GameObject* parent, const std::string& name, Vec3 pos, int depth = 1) {
  GameObject* go = Node(name, parent, pos);
  Picture(go, 160, 60, depth);
  go->AddComponent<ui::HitArea>();
  auto* b = go->AddComponent<CustomButton>();
  b->_soundName = "UI_click";
  return b;
}

// A tile with its price lock and one block per price kind.
Item* Tile(GameObject* grid, const std::string& name, PriceType kind, int price) {
  GameObject* go = Node(name, grid);
  Picture(go, 100, 100, 1);
  go->AddComponent<ui::HitArea>();
  auto* item = go->AddComponent<Item>();
  item->portrait = go->GetComponent<ui::Sprite>();
  GameObject* lockGo = Node("Lock", go);
  auto* lock = lockGo->AddComponent<LockItem>();
  lock->myItem = item;
  lock->lockType = kind;
  lock->priceCoins = price;
  auto block = [&](const char* n, Ref<GameObject>& container, Ref<ui::Label>& label) {
    GameObject* c = Node(n, lockGo);
    container = c;
    label = Text(c, "Price", "");
  };
  block("Coins", lock->coinsContainer, lock->priceCoinsTxt);
  block("Ads", lock->adsContainer, lock->priceAdsTxt);
  block("Rate", lock->rateContainer, lock->priceRateTxt);
  block("Loot", lock->lootContainer, lock->priceLootTxt);
  block("Kill", lock->killContainer, lock->priceKillTxt);
  block("Gold", lock->goldContainer, lock->priceGoldTxt);
  block("Level", lock->levelContainer, lock->priceLevelTxt);
  item->myLockItem = lock;
  return item;
}

// A popup: hidden, with a full-screen background that registers with the popup manager.
GameObject* Popup(GameObject* parent, const std::string& name, const std::string& bgName) {
  GameObject* popup = Node(name, parent);
  popup->AddComponent<ui::Panel>()->depth = 50;
  GameObject* back = Node(bgName, popup);
  Picture(back, 100, 700);
  back->AddComponent<ui::HitArea>();
  back->AddComponent<FixUiBorders>();
  popup->SetActive(false);
  return popup;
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

  // The vehicle kit's player camera, whose 3D camera popups switch off.
  Node("Vehicles", nullptr)->AddComponent<VehicleSceneManager>();
  GameObject* camera = Node("PlayerCamera", nullptr);
  camera->tag = "MainCamera";
  camera->AddComponent<Camera>();
  camera->AddComponent<VehicleCamera>();

  // The top bar's coin counter.
  GameObject* top = Node("TopPanel", ui, {0, 320, 0});
  auto* topPanel = top->AddComponent<TopPanel>();
  GameObject* coins = Node("Coins", top);
  auto* counter = coins->AddComponent<CoinsCounter>();
  counter->coinsAmount = Text(coins, "Amount", "0");
  counter->premBadge = Node("Prem", coins);
  topPanel->coins = counter;

  // The shop: four tiles of different price kinds, the garage-style buy buttons and a level
  // locker.
  GameObject* shop = Node("Shop", ui);
  shop->AddComponent<ui::Panel>()->depth = 2;
  Text(shop, "Title", "Shop");
  GameObject* tiles = Node("Tiles", shop, {-300, 200, 0});
  auto* tileGrid = tiles->AddComponent<ui::Grid>();
  tileGrid->cellWidth = 150;
  Item* car = Tile(tiles, "Car", PriceType::Coins, 300);
  car->what = "Car";
  car->prefsName = "Bolt";
  Item* wheel = Tile(tiles, "Wheel", PriceType::Ads, 1);
  wheel->what = "Wheel";
  wheel->index = 3;
  wheel->myLockItem->priceAds = 3;
  Item* rated = Tile(tiles, "Rated", PriceType::Rate, 1);
  rated->what = "Skin";
  rated->index = 1;
  Item* gift = Tile(tiles, "Gift", PriceType::Coins, 0);
  gift->what = "Skin";
  gift->index = 2;
  tileGrid->Reposition();
  for (Item* i : {car, wheel, rated, gift}) {
    i->myLockItem->UpdateUI();
    i->ResetStart();
  }
  auto buyButton = [&](const char* n, PriceType kind, Vec3 pos) {
    GameObject* go = Node(n, shop, pos);
    Picture(go, 160, 60, 1);
    go->AddComponent<ui::HitArea>();
    auto* b = go->AddComponent<LockItemBuy>();
    b->lockType = kind;
    b->priceTxt = Text(go, "Price", "");
    b->SetLockItem(car->myLockItem.get());
    return b;
  };
  buyButton("BuyCoins", PriceType::Coins, {-200, -100, 0});
  buyButton("BuyAds", PriceType::Ads, {0, -100, 0});
  buyButton("BuyRate", PriceType::Rate, {200, -100, 0})->SetLockItem(rated->myLockItem.get());
  GameObject* stageLock = Node("StageLock", shop, {300, 100, 0});
  auto* levelLock = stageLock->AddComponent<LevelLocker>();
  levelLock->levelNeed = 5;
  levelLock->lvlText = Text(stageLock, "Text", "");
  shop->SetActive(false);

  // The shared dim comes first, so it is the scene's BackGround instance.
  GameObject* dim = Node("Dim", ui);
  auto* shared = dim->AddComponent<BackGround>();
  GameObject* dimVisual = Node("DimVisual", dim);
  Picture(dimVisual, 4000, 4000)->color = Color{0, 0, 0, 0.6f};
  auto* dimFade = dimVisual->AddComponent<ui::TweenAlpha>();
  dimFade->from = 0;
  dimFade->to = 0.6f;
  dimFade->SetEnabled(false);
  dimVisual->SetActive(false);
  shared->myPopup = dimVisual;
  shared->tweeners.push_back(dimFade);

  GameObject* popups = Node("Popups", ui);
  popups->AddComponent<ui::Panel>()->depth = 50;
  shared->panel = popups;
  shared->noPanel = Node("NoPanel", popups);
  auto* manager = popups->AddComponent<PopupManager>();

  GameObject* success = Popup(popups, "BuySuccess", "BackGround");
  success->AddComponent<ui::TweenAlpha>()->from = 0;
  manager->buySuccessPopup = success;
  CustomButton* okSuccess = Button(success, "BtnOk", {0, -100, 0}, 5);
  okSuccess->toClose = success;

  // The failure popup has a dim of its own for when it opens over another popup.
  GameObject* failure = Popup(popups, "UnSuccess", "BackGround");
  failure->AddComponent<ui::TweenAlpha>()->from = 0;
  GameObject* failBack = failure->transform().Find("BackGround")->gameObject();
  auto* ownDim = failBack->AddComponent<BackGround>();
  GameObject* ownVisual = Node("OwnDim", failBack);
  Picture(ownVisual, 4000, 4000);
  ownVisual->SetActive(false);
  ownDim->myPopup = ownVisual;
  manager->unSuccessPopup = failure;
  manager->unSuccessTxt = Text(failure, "Text", "");
  CustomButton* okFailure = Button(failure, "BtnOk", {0, -100, 0}, 5);
  okFailure->toClose = failure;

  GameObject* offline = Popup(popups, "NoInternet", "BackGround");
  auto* noInternet = offline->AddComponent<NoInternetPopup>();
  noInternet->popup = offline;
  manager->noInternetPopup = noInternet;
  CustomButton* reconnect = Button(offline, "BtnReconnect", {-100, -100, 0}, 5);
  reconnect->myClickEvent.Add(noInternet, [noInternet] { noInternet->Reconnect(); });
  CustomButton* close = Button(offline, "BtnClose", {100, -100, 0}, 5);
  close->myClickEvent.Add(noInternet, [noInternet] { noInternet->Hide(); });

  GameObject* connect = Node("Connect", popups);
  connect->SetActive(false);
  manager->connectPopup = connect;

  // The flying coin of a collected reward.
  GameObject* coinFx = Node("CoinFx", ui);
  auto* tweenCoin = coinFx->AddComponent<TweenCoin>();
  GameObject* coin = Node("Coin", coinFx);
  Picture(coin, 40, 40);
  GameObject* coinFrom = Node("CoinFrom", coinFx);
  GameObject* coinTo = Node("CoinTo", coinFx, {0, 320, 0});
  auto* coinFade = coin->AddComponent<ui::TweenAlpha>();
  coinFade->from = 1;
  coinFade->to = 0;
  coinFade->SetEnabled(false);
  auto* fly = coin->AddComponent<ui::TweenTransform>();
  fly->from = coinFrom;
  fly->to = coinTo;
  fly->SetEnabled(false);
  tweenCoin->coin = coin;
  tweenCoin->from = coinFrom;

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
