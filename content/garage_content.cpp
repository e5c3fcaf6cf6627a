/*
 * Builds the garage in code: the showroom with its floor, car anchor and camera rig, the page with
 * the car list, stat bars and buttons, and the upgrade and customize windows over it. BuildGarage
 * calls the builders in an order they depend on: the showroom comes first because the drag surface
 * later searches for its camera rig, and the stat bars come before the upgrade window, which takes
 * them over. The managers are given references to the nodes made here, and button clicks call back
 * into those managers. Apart from that, viewpoints can be added to a car from its sheet, and the
 * rim templates are registered.
 */
#include "content/garage_content.h"

#include <memory>
#include <string>

#include "content/car_body.h"
#include "content/screen_parts.h"
#include "frontend/garage/CameraControl.h"
#include "frontend/garage/CarItem.h"
#include "frontend/garage/CarSpawnRoot.h"
#include "frontend/garage/CustomizeCategoryItem.h"
#include "frontend/garage/CustomizeItem.h"
#include "frontend/garage/CustomizeManager.h"
#include "frontend/garage/DragGarage.h"
#include "frontend/garage/GarageCameraManager.h"
#include "frontend/garage/GarageCameraPositions.h"
#include "frontend/garage/GarageManager.h"
#include "frontend/garage/Spec.h"
#include "frontend/garage/SpecItem.h"
#include "frontend/garage/SpecManager.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/Item.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

using namespace dm;
using screen::Node;
using screen::Picture;
using screen::Text;

namespace content {

namespace {

// Raising this needs another entry in kFinish as well, because an array with too few initialisers
// compiles and fills the rest with default colours.
constexpr int kRimChoices = 4;
constexpr float kGlideSeconds = 0.6f;
// The back buttons stand below the menu's top bar, whose profile widget takes the top left.
constexpr Vec3 kBackButton{-520, 230, 0};

// With an empty caption no label is made, and callers that want a price or level there add their
// own text. The sprite sits on the button's own node, where BuildSpecWindow fetches it again as
// the tile's border.
CustomButton* Button(GameObject* parent, const std::string& name, Vec3 pos,
                     const std::string& caption, Vec2 size = {160, 56}) {
  GameObject* go = Node(name, parent, pos);
  Picture(go, size.x, size.y, 2);
  go->AddComponent<ui::HitArea>();
  auto* b = go->AddComponent<CustomButton>();
  b->_soundName = "UI_click";
  if (!caption.empty()) Text(go, "Caption", caption);
  return b;
}

// Returns the container and fills the label through the reference, so one call sets both fields of
// a price kind.
Ref<GameObject> Block(GameObject* lock, const char* name, Ref<ui::Label>& label) {
  GameObject* c = Node(name, lock);
  label = Text(c, "Price", "");
  return c;
}

// A shop tile's price lock with one block per price kind (the lock shows the block of its kind).
LockItem* AddLock(GameObject* tile, Item* item) {
  GameObject* lockGo = Node("Lock", tile);
  auto* lock = lockGo->AddComponent<LockItem>();
  // Tile and lock refer to each other; the other half of the link is set at the end through
  // myLockItem.
  lock->myItem = item;
  lock->coinsContainer = Block(lockGo, "Coins", lock->priceCoinsTxt);
  lock->adsContainer = Block(lockGo, "Ads", lock->priceAdsTxt);
  lock->rateContainer = Block(lockGo, "Rate", lock->priceRateTxt);
  lock->lootContainer = Block(lockGo, "Loot", lock->priceLootTxt);
  lock->killContainer = Block(lockGo, "Kill", lock->priceKillTxt);
  lock->goldContainer = Block(lockGo, "Gold", lock->priceGoldTxt);
  lock->levelContainer = Block(lockGo, "Level", lock->priceLevelTxt);
  item->myLockItem = lock;
  return lock;
}

GameObject* BuildCarTile() {
  GameObject* go = CreateObject("CarItem");
  auto* item = go->AddComponent<CarItem>();
  item->portrait = Picture(go, 105, 105, 3);
  go->AddComponent<ui::HitArea>();
  // The second portrait needs a node of its own, as the tile's node already carries the first one.
  GameObject* p2 = Node("Portrait2", go);
  item->portrait2 = Picture(p2, 90, 60, 4);
  item->label = Text(go, "Label", "", {0, -40, 0});
  // The last argument false creates a node inactive, so a fresh tile shows neither the unlocked
  // mark nor the premium icon until something turns them on.
  item->unlocked = Node("Unlocked", go, {40, 40, 0}, false);
  item->premCarIcon = Node("PremIcon", go, {-40, 40, 0}, false);
  AddLock(go, item);
  return go;
}

GameObject* BuildCustomizeTile() {
  GameObject* go = CreateObject("CustomizeItem");
  auto* item = go->AddComponent<CustomizeItem>();
  item->portrait = Picture(go, 105, 105, 3);
  go->AddComponent<ui::HitArea>();
  item->title = Text(go, "Title", "", {0, -40, 0});
  AddLock(go, item);
  return go;
}

// Placed at the parent's origin with no offset, so the coins, video and rate buttons of one group
// lie on the same spot. Anything that shows one of them has to hide the others. No click event is
// wired here, unlike for the plain buttons.
LockItemBuy* BuyButton(GameObject* parent, const std::string& name, PriceType kind,
                       const std::string& caption) {
  GameObject* go = Node(name, parent);
  Picture(go, 180, 56, 2);
  go->AddComponent<ui::HitArea>();
  auto* b = go->AddComponent<LockItemBuy>();
  b->lockType = kind;
  Text(go, "Caption", caption, {0, 14, 0});
  b->priceTxt = Text(go, "Price", "", {0, -12, 0});
  return b;
}

// The starting value is set before the caller adds its onChange listeners, so building a slider
// does not apply anything to a car.
ui::Slider* Slider(GameObject* parent, const std::string& name) {
  GameObject* go = Node(name, parent);
  auto* s = go->AddComponent<ui::Slider>();
  s->width = 400;
  s->height = 30;
  s->depth = 2;
  go->AddComponent<ui::HitArea>();
  GameObject* fg = Node("Foreground", go);
  // The bar has the same 400 by 30 size as the slider itself; change both together, or the filled
  // length no longer matches the slider's range.
  auto* bar = Picture(fg, 400, 30, 3);
  bar->type = ui::Sprite::Type::Filled;
  s->foreground = bar;
  s->SetValue(0);
  return s;
}

void BuildShowroom() {
  GameObject* showroom = Node("Showroom", nullptr);
  // The box is 1 thick and centred at -0.5, which puts its top face exactly at y = 0, the height
  // the car anchor and the figure are measured from.
  GameObject* floor = Node("Floor", showroom, {0, -0.5f, 0});
  auto* box = floor->AddComponent<BoxCollider>();
  box->SetSize({30, 1, 30});
  auto* floorLook = floor->AddComponent<Material>();
  floorLook->color = Color{0.22f, 0.23f, 0.26f, 1};
  DrawAsBox(floor, {30, 1, 30}, {}, {floorLook});
  GameObject* anchor = Node("CarSpawnRoot", showroom, {0, 0.05f, 0});
  auto* root = anchor->AddComponent<CarSpawnRoot>();
  GameObject* man = Node("ManTransform", showroom, {2.6f, 0, 0.8f});
  man->transform().SetLocalEulerAngles({0, -110, 0});
  root->manTransform = man;

  // The orbit rig turns about the car; the base view and the skins' turning view hang under it.
  GameObject* rootY = Node("CameraRig", showroom, {0, 0.8f, 0});
  rootY->transform().SetLocalEulerAngles({0, CameraControl::kBaseYaw, 0});
  // Yaw and tilt are on separate nodes, with the tilt inside the yaw. Turning about the car
  // therefore always happens around the vertical axis, and tilting does not roll the view.
  GameObject* rootX = Node("Tilt", rootY);
  // The pitch and the offset belong together. Over 6.5 m a slope of 8 degrees drops the line of
  // sight by 6.5 * tan 8 = 0.91 m, which cancels the 0.9 m of height, so the view centres on the
  // rig's pivot. The turning view below does the same: 8 * tan 10 = 1.41 against 1.4.
  GameObject* base = Node("CameraBase", rootX, {0, 0.9f, -6.5f});
  base->transform().SetLocalEulerAngles({8, 0, 0});
  GameObject* turning = Node("CameraRotationParent", rootX, {0, 1.4f, -8});
  turning->transform().SetLocalEulerAngles({10, 0, 0});
  GameObject* cam = Node("GarageCamera", base);
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->fieldOfView = 45;
  auto* glide = cam->AddComponent<ui::TweenTransform>();
  glide->duration = kGlideSeconds;
  glide->animationCurve = ui::Curve::EaseInOut();
  // Starts disabled so that the camera rests at the base view until a glide is wanted.
  glide->SetEnabled(false);
  auto* rig = rootY->AddComponent<CameraControl>();
  rig->RootY = rootY;
  rig->RootX = rootX;
  rig->Cam = cam;

  GameObject* managerGo = Node("GarageCameraManager", showroom);
  GameObject* temp = Node("CameraTemp", showroom);
  GameObject* dest = Node("CameraDest", showroom);
  auto* manager = managerGo->AddComponent<GarageCameraManager>();
  manager->cameraBase = base;
  manager->cameraRotationParent = turning;
  manager->cameraTransform = glide;
  manager->cameraTempTransform = temp;
  manager->cameraDestTransform = dest;
}

// Needs the garage's stat bars to be filled in already, because it copies the references.
void BuildSpecWindow(GameObject* gui, GarageManager* garage) {
  GameObject* window = Node("SpecWindow", gui, {}, true);
  window->AddComponent<ui::Panel>()->depth = 10;
  auto* upgrades = window->AddComponent<SpecManager>();
  // Both managers then refer to the same bars on the page; called any earlier, this would copy
  // empty references.
  upgrades->specBars = garage->specBars;
  // The position in this list is the stat's index. The same order is used for the bars in
  // BuildGarage and for camStats in AddGarageCameraPositions, so a reordering has to be made in
  // all three.
  static const char* kNames[] = {"Engine", "Brake", "Durability", "Nitro"};
  // Four buttons stand at x = -195, -65, 65 and 195, a row centred on the window.
  for (int i = 0; i < SpecManager::kStats; ++i) {
    CustomButton* b = Button(window, kNames[i], {-195.0f + 130 * i, 180, 0}, "", {120, 60});
    auto* item = b->gameObject()->AddComponent<SpecItem>();
    item->levelTxt = Text(b->gameObject(), "LevelTxt", "0/10", {0, -14, 0});
    // This is the sprite that Button put on the same node, not a new one.
    item->border = b->gameObject()->GetComponent<ui::Sprite>();
    GameObject* icon = Node("Icon", b->gameObject(), {0, 12, 0});
    item->icon = Picture(icon, 30, 30, 3);
    item->icon->spriteName = std::string("Stats/") + kNames[i];
    b->myClickEvent.Add(item, [item] { item->OnClick(); });
    upgrades->specItems[static_cast<size_t>(i)] = item;
  }
  upgrades->specItemSelector = Node("Selector", window);
  GameObject* group = Node("UpgradeGroup", window, {0, 40, 0});
  upgrades->upgradeGroup = group;
  upgrades->levelTxt = Text(group, "LevelTxt", "", {0, 70, 0});
  GameObject* dots = Node("Dots", group, {0, 30, 0});
  // The dots start at x = -135 and go right in steps of 30, so a row of ten ends at 135 and is
  // centred on the group.
  for (int d = 0; d < SpecManager::kMaxLevel; ++d)
    upgrades->levelDots.emplace_back(
        Picture(Node("Dot" + std::to_string(d), dots, {-135.0f + 30 * d, 0, 0}), 20, 20, 2));
  CustomButton* coins = Button(group, "BtnCoins", {-100, -40, 0}, "");
  upgrades->btnCoins = coins->gameObject();
  upgrades->icCoins = Picture(Node("Icon", coins->gameObject(), {-60, 0, 0}), 30, 30, 3);
  upgrades->priceCoins = Text(coins->gameObject(), "Price", "");
  coins->myClickEvent.Add(upgrades, [upgrades] { upgrades->BuyTheStatByCoins(); });
  CustomButton* ads = Button(group, "BtnAds", {100, -40, 0}, "");
  upgrades->btnAds = ads->gameObject();
  upgrades->priceAds = Text(ads->gameObject(), "Price", "");
  ads->myClickEvent.Add(upgrades, [upgrades] { upgrades->BuyTheStatByAds(); });
  CustomButton* close = Button(window, "BtnClose", {520, 290, 0}, "X", {60, 60});
  close->toClose = window;
  // Closing also sends the camera back to the base view. The instance is looked up at click time
  // and tested, so the window still closes when there is no camera manager.
  close->myClickEvent.Add(upgrades, [upgrades] {
    upgrades->CloseSpecWindow();
    if (GarageCameraManager::Instance) GarageCameraManager::Instance->TweenToBase();
  });
  window->SetActive(false);
}

// Holds two pages that replace each other: the categories, shown first, and the items of the
// chosen category. Clicking a category opens the items page and closes the categories; the back
// button opens the categories again.
void BuildCustomizeWindow(GameObject* gui) {
  GameObject* window = Node("CustomizeWindow", gui);
  window->AddComponent<ui::Panel>()->depth = 10;
  auto* custom = window->AddComponent<CustomizeManager>();
  // The category index ties several lists together: 0 rims, 1 camber, 2 suspension, 3 paint. The
  // icons, the sounds and the windows below all follow it, so a new category has to be inserted at
  // the same place in each.
  custom->customizeIcons = {"Customize/Rims", "Customize/Camber", "Customize/Suspension",
                            "Customize/Paint"};
  custom->customizeSounds = {"UI_rims", "UI_camber", "UI_suspension", "UI_paint"};

  GameObject* categories = Node("Categories", window);
  custom->categoryWindow = categories;
  GameObject* items = Node("Items", window, {}, false);
  custom->customizeWindow = items;
  // The buttons stand at x = -225, -75, 75 and 225, centred like the stat row.
  for (int c = 0; c < CustomizeManager::kCategories; ++c) {
    CustomButton* b = Button(categories, "Category" + std::to_string(c), {-225.0f + 150 * c, 0, 0},
                             "", {140, 60});
    auto* category = b->gameObject()->AddComponent<CustomizeCategoryItem>();
    category->title = Text(b->gameObject(), "Title", "", {0, -14, 0});
    category->portrait = Picture(Node("Portrait", b->gameObject(), {0, 12, 0}), 30, 30, 3);
    category->portrait->spriteName = custom->customizeIcons[static_cast<size_t>(c)];
    b->toOpen = items;
    b->toClose = categories;
    b->myClickEvent.Add(category, [category] { category->OnClick(); });
    custom->customizeCategories.emplace_back(category);
  }
  CustomButton* closeAll = Button(categories, "BtnClose", {520, 290, 0}, "X", {60, 60});
  closeAll->toClose = window;

  // Every category gets a window, all hidden at first. They have to exist before the sliders,
  // which are put into them by index.
  for (int c = 0; c < CustomizeManager::kCategories; ++c)
    custom->customizeWindows.emplace_back(
        Node("Window" + std::to_string(c), items, {0, 40, 0}, false));
  // Indices 1 and 2 are the camber and suspension categories; the other windows get no slider.
  ui::Slider* camber = Slider(custom->customizeWindows[1].get(), "CamberSlider");
  ui::Slider* suspension = Slider(custom->customizeWindows[2].get(), "SuspensionSlider");
  custom->camberSlider = camber;
  custom->susSlider = suspension;
  // Wired only after the slider has taken its starting value, so ApplyCamber runs on later changes
  // and not while the window is being built.
  camber->onChange.Add(custom,
                       [custom](ui::ProgressBar* bar) { custom->ApplyCamber(bar->value()); });
  suspension->onChange.Add(
      custom, [custom](ui::ProgressBar* bar) { custom->ApplySuspension(bar->value()); });

  GameObject* list = Node("List", items, {0, -150, 0});
  auto* panel = list->AddComponent<ui::Panel>();
  // One more than the window's own panel, which has depth 10.
  panel->depth = 11;
  panel->clipping = ui::Panel::Clipping::SoftClip;
  // A width of 1000 reaches from x = -500 to 500. The grid's origin at -430 puts the left edge of
  // a 105 wide tile centred there at -482.5, just inside the clipped area. Cells of 115 leave a
  // gap of 10 between tiles.
  panel->clipSize = {1000, 140};
  auto* scroll = list->AddComponent<ui::ScrollView>();
  scroll->movement = ui::ScrollView::Movement::Horizontal;
  GameObject* gridGo = Node("Grid", list, {-430, 0, 0});
  auto* grid = gridGo->AddComponent<ui::Grid>();
  grid->cellWidth = 115;
  grid->cellHeight = 115;
  custom->itemsScroll = scroll;
  custom->itemsGrid = grid;
  // The manager holds this template directly; it is not registered with the engine under its path.
  custom->itemPrefab = std::make_shared<Template>("UI/Garage/CustomizeItem", BuildCustomizeTile);
  custom->selector = Node("Selector", items);
  custom->checker = Node("Checker", items);

  // Hidden at first. The coins and video buttons inside share one position, so they are
  // alternatives and not a row.
  GameObject* buy = Node("BuyGroup", items, {450, -40, 0}, false);
  custom->buyGroup = buy;
  CustomButton* coins = Button(buy, "BtnCoins", {}, "");
  custom->btnCoins = coins->gameObject();
  custom->txtPrice = Text(coins->gameObject(), "Price", "");
  custom->icPrice = Picture(Node("Icon", coins->gameObject(), {-60, 0, 0}), 30, 30, 3);
  coins->myClickEvent.Add(custom, [custom] { custom->ButtonCoins(); });
  CustomButton* ads = Button(buy, "BtnAds", {}, "");
  custom->btnAds = ads->gameObject();
  custom->txtAdsPrice = Text(ads->gameObject(), "Price", "");
  ads->myClickEvent.Add(custom, [custom] { custom->ButtonAds(); });
  custom->btnRequired = Node("BtnRequired", buy, {}, false);

  CustomButton* back = Button(items, "BtnBack", kBackButton, "<", {60, 60});
  back->toOpen = categories;
  back->myClickEvent.Add(custom, [custom] { custom->ResetCustomize(); });
  window->SetActive(false);
}

}  // namespace

// Returns the page, the manager and the buttons that lead out of the garage. The drive buttons get
// no click action here, which leaves it to the caller to decide where they go.
GarageScreen BuildGarage(GameObject* ui) {
  // Has to run before the end of this function, where the drag surface is connected only if a
  // CameraControl can be found.
  BuildShowroom();
  GarageScreen out;
  GameObject* holder = Node("Garage", ui);
  // The page stays hidden while the list is built, so the tiles handle no unlock as a purchase.
  GameObject* gui = Node("GarageGui", holder, {}, false);
  gui->AddComponent<ui::Panel>()->depth = 5;
  out.garageGui = gui;

  // A fully transparent picture far larger than the page gives the drag surface its extent. Its
  // depth of 0 is lower than that of the other pictures on the page, so it lies behind the buttons
  // and tiles.
  GameObject* drag = Node("Drag", gui);
  Picture(drag, 4000, 4000, 0)->color = Color{0, 0, 0, 0};
  drag->AddComponent<ui::HitArea>();

  // The manager sits on the holder and not on the page, so hiding the page does not switch the
  // manager off.
  auto* garage = holder->AddComponent<GarageManager>();
  out.garage = garage;
  garage->garageGui = gui;
  garage->txtUnlockedCars = Text(gui, "TxtUnlockedCars", "", {-450, -190, 0});
  garage->mainName = Text(gui, "MainName", "", {0, 280, 0});
  garage->subName = Text(gui, "SubName", "", {0, 245, 0});
  garage->premCarBadge = Node("PremBadge", gui, {150, 280, 0}, false);
  garage->iconLock = Node("IconLock", gui, {0, 0, 0}, false);

  GameObject* bars = Node("Specs", gui, {-450, 170, 0});
  static const char* kNames[] = {"Engine", "Brake", "Durability", "Nitro"};
  // Runs over the slots of specBars, so kNames needs a name for each of them. Rows go down by 60
  // from y = 0.
  for (size_t i = 0; i < garage->specBars.size(); ++i) {
    GameObject* go = Node(kNames[i], bars, {0, -60.0f * static_cast<float>(i), 0});
    auto* bar = go->AddComponent<Spec>();
    // Both bars are 220 by 18 at the same place, with the gold one behind. Gold is therefore seen
    // only where it is filled further than the white one, for example from 50% to 60%.
    auto* fut = Picture(Node("FillFut", go), 220, 18, 1);
    fut->type = ui::Sprite::Type::Filled;
    fut->color = screen::kGold;
    auto* fill = Picture(Node("Fill", go), 220, 18, 2);
    fill->type = ui::Sprite::Type::Filled;
    fill->color = Color::White();
    bar->fill = fill;
    bar->fillFut = fut;
    bar->text = Text(go, "Text", "", {140, 0, 0});
    GameObject* plus = Node("Plus", go, {200, 0, 0}, false);
    bar->plusGO = plus;
    bar->plusAmount = Text(plus, "Amount", "");
    garage->specBars[i] = bar;
  }

  GameObject* list = Node("Cars", gui, {0, -270, 0});
  auto* panel = list->AddComponent<ui::Panel>();
  panel->depth = 6;
  panel->clipping = ui::Panel::Clipping::SoftClip;
  // The same reckoning as for the customize list: 1100 wide reaches to x = -550, and a 105 wide
  // tile centred on the grid's origin at -480 begins at -532.5. Cells of 120 leave a gap of 15.
  panel->clipSize = {1100, 140};
  auto* scroll = list->AddComponent<ui::ScrollView>();
  scroll->movement = ui::ScrollView::Movement::Horizontal;
  GameObject* gridGo = Node("Grid", list, {-480, 0, 0});
  auto* grid = gridGo->AddComponent<ui::Grid>();
  grid->cellWidth = 120;
  grid->cellHeight = 120;
  garage->carsScroll = scroll;
  garage->carsGrid = grid;
  garage->carItemPrefab = std::make_shared<Template>("UI/Garage/CarItem", BuildCarTile);
  garage->carSelector = Node("CarSelector", gui);
  garage->carChecked = Node("CarChecked", gui);

  GameObject* locked = Node("BtnsLock", gui, {450, -120, 0});
  garage->btnsLock = locked;
  garage->btnCoins = BuyButton(locked, "BtnCoins", PriceType::Coins, "BUY");
  garage->btnAds = BuyButton(locked, "BtnAds", PriceType::Ads, "VIDEO");
  garage->btnRate = BuyButton(locked, "BtnRate", PriceType::Rate, "RATE");
  garage->btnDaily = Node("BtnDaily", locked, {}, false);
  Text(garage->btnDaily.get(), "Caption", "DAILY");
  GameObject* required = Node("BtnRequired", locked, {}, false);
  garage->btnRequired = required;
  garage->btnRequiredTxt = Text(required, "Text", "");

  GameObject* owned = Node("BtnsUnlock", gui, {450, -80, 0});
  garage->btnsUnlock = owned;
  CustomButton* upgrade = Button(owned, "BtnUpgrade", {0, 40, 0}, "UPGRADE");
  CustomButton* customize = Button(owned, "BtnCustomize", {0, -40, 0}, "CUSTOMIZE");

  // The two drive buttons share one spot, and so do the two back buttons further down. The second
  // of each pair starts inactive; code that switches between them has to hide one when it shows
  // the other.
  CustomButton* toSelect = Button(gui, "BtnDriveToSelect", {450, -190, 0}, "DRIVE");
  CustomButton* toGame = Button(gui, "BtnDriveToGame", {450, -190, 0}, "DRIVE");
  toGame->gameObject()->SetActive(false);
  CustomButton* toMain = Button(gui, "BtnBackToMain", kBackButton, "<", {60, 60});
  CustomButton* toPrev = Button(gui, "BtnBackToPrev", kBackButton, "<", {60, 60});
  toPrev->gameObject()->SetActive(false);
  // Both ways back close the page and run SelectCurrentCarOnExit, so a new way out of the garage
  // should be added to this list.
  for (CustomButton* back : {toMain, toPrev}) {
    back->toClose = gui;
    back->myClickEvent.Add(garage, [garage] { garage->SelectCurrentCarOnExit(); });
  }
  garage->btnDriveToSelect = toSelect;
  garage->btnDriveToGame = toGame;
  garage->btnBackToMain = toMain;
  garage->btnBackToPrev = toPrev;
  out.btnDriveToSelect = toSelect;
  out.btnDriveToGame = toGame;
  out.btnBackToMain = toMain;
  out.btnBackToPrev = toPrev;

  BuildSpecWindow(gui, garage);
  BuildCustomizeWindow(gui);
  // Found by the names the two builders give their windows; the result is used without a test, so
  // a renamed window has to be renamed here too.
  GameObject* specWindow = gui->transform().Find("SpecWindow")->gameObject();
  GameObject* customizeWindow = gui->transform().Find("CustomizeWindow")->gameObject();
  upgrade->toOpen = specWindow;
  // Looks the manager up when clicked instead of capturing it, and does nothing further if there
  // is none.
  upgrade->myClickEvent.Add(garage, [] {
    if (SpecManager::Instance) SpecManager::Instance->OpenSpecWindow();
  });
  customize->toOpen = customizeWindow;

  // The drag surface turns the showroom's orbit rig.
  if (auto* rig = Engine::Get().FindObjectOfType<CameraControl>(true))
    drag->AddComponent<DragGarage>()->cc = rig;
  return out;
}

// Places the viewpoints relative to the body's box, so cars of different sizes are framed alike.
// They are children of the car and move with it. Needs a sheet whose body size and centre describe
// this car.
void AddGarageCameraPositions(GameObject* car, const CarSheet& s) {
  GameObject* go = CreateObject("GarageCameraPositions", &car->transform());
  auto* positions = go->AddComponent<GarageCameraPositions>();
  const Vec3 size = s.body.size;
  const Vec3 center = s.body.center;
  // With the sheet's default body (size 1.8 by 0.7 by 4.2, centre at height 0.6) this gives front
  // 2.1, back -2.1 and top 0.95.
  const float front = center.z + size.z * 0.5f;
  const float back = center.z - size.z * 0.5f;
  const float top = center.y + size.y * 0.5f;
  // A viewpoint at `pos` (car space) looking at `target`.
  auto view = [&](const std::string& name, Vec3 pos, Vec3 target) {
    // The holder node is given no offset of its own, so positions set here count as car space. The
    // direction is the target minus the position, so the two must differ.
    GameObject* v = CreateObject(name, &go->transform());
    v->transform().SetLocalPosition(pos);
    v->transform().SetLocalRotation(Quat::LookRotation(target - pos));
    return Ref<GameObject>(v);
  };
  // A point on the left side near the front wheel, 0.8 behind the nose. For the default body it is
  // (-0.9, 0.4, 1.3), and the brake view looks at it from (-3.3, 0.8, 2.5).
  const Vec3 wheelFront{-size.x * 0.5f, 0.4f, front - 0.8f};
  // In stat order, the same as the names of the stat buttons: engine, brake, durability, nitro.
  positions->camStats = {
      view("CamEngine", {0, top + 1.6f, front + 2.2f}, {0, top, front - 0.8f}),
      view("CamBrake", {-size.x * 0.5f - 2.4f, 0.8f, front + 0.4f}, wheelFront),
      view("CamDurability", {-3.5f, top + 1, 3.5f}, center),
      view("CamNitro", {0.8f, 0.9f, back - 2.6f}, {0.4f, 0.4f, back}),
  };
  // In category order: rims, camber, suspension.
  positions->camCustomizes = {
      view("CamRims", {-size.x * 0.5f - 2.2f, 0.6f, front - 0.4f}, wheelFront),
      view("CamCamber", {0, 0.7f, front + 3.2f}, {0, 0.4f, front - 0.8f}),
      view("CamSuspension", {-size.x * 0.5f - 3.6f, 0.5f, center.z}, {0, 0.4f, center.z}),
  };
  // A car without a child named "Hood" simply leaves the field as it was.
  if (Transform* hood = car->transform().Find("Hood")) positions->hood = hood->gameObject();
}

void RegisterGarageContent(Engine& engine) {
  std::vector<std::string>& wheels = VehicleSettings::Instance().wheels;
  // The list is shared by the whole program, so it is emptied first; a second call then rebuilds
  // it instead of adding the same rims again.
  wheels.clear();
  // The renderer draws every wheel's tyre and spokes; a rim choice is the hub cap over them,
  // told apart by its finish.
  static const Color kFinish[kRimChoices] = {{0.78f, 0.79f, 0.81f, 1},
                                             {0.85f, 0.66f, 0.2f, 1},
                                             {0.08f, 0.08f, 0.09f, 1},
                                             {0.75f, 0.12f, 0.1f, 1}};
  for (int n = 0; n < kRimChoices; ++n) {
    const std::string path = "Rims/Rim_" + std::to_string(n + 1);
    // Added before the check below, so the list has every rim at index n even when its template
    // was registered earlier. Index 0 is "Rims/Rim_1".
    wheels.push_back(path);
    // A template already registered under this path is kept and not replaced.
    if (engine.HasTemplate(path)) continue;
    const Color finish = kFinish[n];
    // The builder can run long after this loop has ended, so it captures the number and the colour
    // by value; references to them would dangle.
    engine.RegisterTemplate(path, [n, finish] {
      GameObject* rim = CreateObject("Rim_" + std::to_string(n + 1));
      auto* look = rim->AddComponent<Material>();
      look->color = finish;
      // At 0.32 across, the cap stays well within the 0.7 m diameter of the sheet's default tyre.
      DrawAsBox(rim, {0.27f, 0.32f, 0.32f}, {}, {look});
      return rim;
    });
  }
}

}  // namespace content
