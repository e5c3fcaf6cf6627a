/*
 * Builds the main menu as a tree of game objects in code: pages, top bar, tile lists, popups and
 * the links between their buttons. RegisterMenuContent first ties the tile and row builders to
 * template paths; BuildMenuScreen then loads those templates into the ModeSelector, so the
 * registration has to come first. Pages are created before the navigation section connects them,
 * because a button needs both the page it opens and the page it closes to exist. The selector, the
 * menu preferences, the popup manager and the online manager hold the references through which the
 * menu is driven after it is built.
 */
#include "content/menu_content.h"

#include "content/garage_content.h"
#include "content/lobby_content.h"
#include "content/profile_content.h"
#include "content/screen_parts.h"
#include "frontend/garage/GarageManager.h"
#include "frontend/menu/HelloScreen.h"
#include "frontend/menu/MapItem.h"
#include "frontend/menu/MenuPreferences.h"
#include "frontend/menu/ModeSelector.h"
#include "frontend/menu/OpenGarage.h"
#include "frontend/menu/StageItem.h"
#include "frontend/menu/UpdateModesStatsOnEnable.h"
#include "frontend/rewards/DailyRewardPopup.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/Item.h"
#include "frontend/widgets/PopupManager.h"
#include "frontend/widgets/TweenOnEnable.h"
#include "frontend/widgets/UILocker.h"
#include "gameplay/modes/FreemodeSettings.h"
#include "gameplay/scoring/BonusTargetItem.h"
#include "online/OnlineManager.h"
#include "platform/engine.h"
#include "platform/localization.h"
#include "platform/ui.h"
#include "state/Settings.h"

using namespace dm;

namespace {

using screen::Node;
using screen::Picture;
using screen::Text;

// These paths are keys shared by registration and loading. The paths loaded here must also be
// among those registered, so change them through these constants.
const std::string kStageTile = "UI/Menu/StageItem";
const std::string kMapTile = "UI/Menu/MapItem";
const std::string kZoneTile = "UI/Menu/DerbyZoneItem";
const std::string kBiomeTile = "UI/Menu/BiomeItem";
const std::string kTargetRow = "UI/Menu/MapTargetRow";

// Makes a tappable picture with a click sound and returns its CustomButton unwired. The caller
// sets toOpen, toClose or a click handler, since some targets do not exist yet when the button is
// made.
CustomButton* Button(GameObject* parent, const std::string& name, const std::string& textKey,
                     Vec3 pos, float w = 220, float h = 60) {
  GameObject* go = Node(name, parent, pos);
  Picture(go, w, h, 2);
  go->AddComponent<ui::HitArea>();
  auto* b = go->AddComponent<CustomButton>();
  b->_soundName = "UI_click";
  b->isTS = false;
  // An empty key means no label object at all, as for the popups' buttons, so code that looks for
  // "Label" must allow for its absence.
  if (!textKey.empty()) Text(go, "Label", Texts::Get(textKey));
  return b;
}

// A page: a panel of its own, hidden until a button opens it.
GameObject* Page(GameObject* ui, const std::string& name, int depth, bool shown = false) {
  GameObject* page = Node(name, ui);
  page->AddComponent<ui::Panel>()->depth = depth;
  // Hidden pages still exist with their children, so references to their buttons and grids can be
  // stored before the page is first opened.
  if (!shown) page->SetActive(false);
  return page;
}

// A horizontal list of tiles in a clipped scroll view.
void TileList(GameObject* page, int depth, Ref<ui::ScrollView>& scroll, Ref<ui::Grid>& grid) {
  // The scroll view and grid are handed back through the two references, which here are the
  // selector's own fields. The callers pass a depth one above their page's (4 over 3), so the list
  // draws over the page.
  GameObject* view = Node("Scroll", page, {0, 20, 0});
  auto* panel = view->AddComponent<ui::Panel>();
  panel->clipping = ui::Panel::Clipping::SoftClip;
  panel->clipSize = {1000, 340};
  panel->depth = depth;
  auto* sv = view->AddComponent<ui::ScrollView>();
  sv->movement = ui::ScrollView::Movement::Horizontal;
  GameObject* g = Node("Grid", view, {-380, 0, 0});
  auto* gr = g->AddComponent<ui::Grid>();
  // A tile is 230 by 300, so these cells leave 20 units between neighbours, and the 320 height
  // fits within the 340 of the clip.
  gr->cellWidth = 250;
  gr->cellHeight = 320;
  scroll = sv;
  grid = gr;
}

// The tile's body: its picture takes taps and passes drags on to the list.
GameObject* TileBody(const std::string& name) {
  // No parent: the tile is the root of a template, and its place in a list is decided when it is
  // used.
  GameObject* go = Node(name, nullptr);
  Picture(go, 230, 300, 1);
  go->AddComponent<ui::HitArea>();
  go->AddComponent<ui::DragScrollView>();
  return go;
}

// Builds the tile for both a career stage and a free-ride biome; the flag changes the object's
// name and isBiome, not the layout. Lock, unlock and done are separate containers, so a state can
// be switched as a whole without touching its labels one by one.
GameObject* BuildStageTile(bool biome) {
  GameObject* go = TileBody(biome ? "Biome" : "Stage");
  auto* tile = go->AddComponent<StageItem>();
  tile->isBiome = biome;
  // The portrait is the tile's own background sprite, added by TileBody, so setting it changes the
  // whole tile's picture. TileBody must therefore keep its Picture on the root object.
  tile->portrait = go->GetComponent<ui::Sprite>();
  tile->title = Text(go, "Title", "", {0, 120, 0});
  GameObject* lock = Node("Lock", go);
  tile->lockContainer = lock;
  tile->lvlNeed = Text(lock, "LvlNeed");
  GameObject* open = Node("Unlock", go);
  tile->unlockContainer = open;
  tile->progressTxt = Text(open, "Progress", "", {0, -40, 0});
  GameObject* fill = Node("ProgressFill", open, {0, -70, 0});
  auto* bar = Picture(fill, 200, 16, 2);
  // A filled sprite shows a fraction of itself, so progress can change without resizing the bar: a
  // half-filled bar covers 100 of its 200 units.
  bar->type = ui::Sprite::Type::Filled;
  bar->color = screen::kGold;
  tile->progressFill = bar;
  tile->rewardCash = Text(open, "RewardCash", "", {-50, -110, 0});
  tile->rewardExp = Text(open, "RewardExp", "", {50, -110, 0});
  GameObject* done = Node("Done", go);
  tile->doneContainer = done;
  tile->completedPercent = Text(done, "CompletedPercent", "", {0, -40, 0});
  // The three state containers are created active, unlike those of the map tile, so this comes
  // last, once they have all been assigned.
  tile->HideStates();
  return go;
}

// Returns the component rather than the object so the registration can take its gameObject. The
// template's root is therefore the row itself.
BonusTargetItem* BuildTargetRow() {
  GameObject* go = Node("TargetRow", nullptr);
  auto* row = go->AddComponent<BonusTargetItem>();
  row->title = Text(go, "Title", "", {-30, 0, 0});
  row->progress = Text(go, "Progress", "", {85, 0, 0});
  row->done = Text(go, "Done", "OK", {85, 0, 0});
  // Small print: three rows fit a tile.
  for (ui::Label* l : {row->title.get(), row->progress.get(), row->done.get()}) {
    l->fontSize = 13;
    // With centred labels, the title around x = -30 ends at 45 and the values around x = 85 run
    // from 60 to 110. They neither touch each other nor pass the tile's half-width of 115.
    l->width = l == row->title.get() ? 150 : 50;
  }
  // The done mark stands at the same spot as the progress text, so it starts hidden to keep the
  // two from being drawn over each other.
  row->done->gameObject()->SetActive(false);
  return row;
}

// Builds the tile for both a race map and a derby zone. The zone variant has no stars and no
// record, so activeStars stays empty and completedRecord unset there; in exchange it gets a level
// lock.
GameObject* BuildMapTile(bool zone) {
  GameObject* go = TileBody(zone ? "Zone" : "Map");
  auto* tile = go->AddComponent<MapItem>();
  tile->portrait = go->GetComponent<ui::Sprite>();
  tile->levelName = Text(go, "LevelName", "", {0, 125, 0});
  // Completed, active and locked all start hidden, so a fresh tile shows none of its states until
  // one is chosen.
  GameObject* completed = Node("Completed", go, {}, false);
  Text(completed, "Text", "3/3");
  GameObject* active = Node("Active", go, {}, false);
  tile->activeCash = Text(active, "Cash", "", {-50, -110, 0});
  tile->activeExp = Text(active, "Exp", "", {50, -110, 0});
  GameObject* locked = Node("Locked", go, {}, false);
  tile->lockedReq = Text(locked, "Req");
  tile->completed = completed;
  tile->active = active;
  tile->locked = locked;
  if (!zone) {
    GameObject* stars = Node("Stars", go, {0, 70, 0});
    for (int i = 0; i < 3; ++i) {
      // Stars stand at x = -50, 0 and 50 for i = 0, 1 and 2. Being 40 wide, they have gaps of 10.
      // They are pushed from left to right, so the index in activeStars is also the order on
      // screen.
      auto* star =
          Picture(Node("Star" + std::to_string(i), stars, {-50.0f + 50.0f * i, 0, 0}), 40, 40, 2);
      tile->activeStars.push_back(star);
    }
    GameObject* record = Node("Record", go, {0, -70, 0}, false);
    tile->completedRecord = Text(record, "Text");
  }
  GameObject* targets = Node("Targets", go, {0, -20, 0}, false);
  tile->bonusTargetContainer = targets;
  GameObject* rows = Node("Grid", targets);
  auto* grid = rows->AddComponent<ui::Grid>();
  grid->arrangement = ui::Grid::Arrangement::Vertical;
  // Three rows take 60 units at this height, which is why the row's labels use small print.
  grid->cellHeight = 20;
  tile->bonusTargetParent = grid;
  // The row template is loaded while the tile is being built, so kTargetRow must be registered
  // before the first map or zone tile is made.
  tile->bonusTargetItemPrefab = Engine::Get().LoadTemplate(kTargetRow);
  if (zone) {
    // A zone above the player's level stands under its lock, which takes the taps.
    GameObject* lock = Node("LevelLock", go);
    // The shade is as large as the tile and has depth 4, above the tile picture's 1, so the dimmed
    // tile stays visible beneath the lock.
    Picture(lock, 230, 300, 4)->color = Color{0, 0, 0, 0.7f};
    lock->AddComponent<ui::HitArea>();
    auto* locker = lock->AddComponent<LevelLocker>();
    locker->lvlText = Text(lock, "Text");
  }
  return go;
}

// A popup: hidden, over a full-screen background that registers with the popup manager.
GameObject* Popup(GameObject* parent, const std::string& name) {
  // Callers add their texts and buttons to the returned object, which is already hidden, so
  // nothing shows while the menu is being put together.
  GameObject* popup = Node(name, parent);
  popup->AddComponent<ui::Panel>()->depth = 50;
  GameObject* back = Node("BackGround", popup);
  Picture(back, 4000, 4000)->color = Color{0, 0, 0, 0.6f};
  back->AddComponent<ui::HitArea>();
  back->AddComponent<FixUiBorders>();
  popup->SetActive(false);
  return popup;
}

// Builds the shared dimming layer first, then the popups under one parent, storing each where its
// user looks for it: most with the manager, the loading popup with the selector and the daily one
// with the preferences. It needs the selector, preferences and profile widget to exist already.
void BuildPopups(GameObject* ui, MenuPreferences* prefs, ModeSelector* selector,
                 ButtonProfile* profileWidget) {
  GameObject* dim = Node("Dim", ui);
  auto* shared = dim->AddComponent<BackGround>();
  GameObject* dimVisual = Node("DimVisual", dim);
  Picture(dimVisual, 4000, 4000)->color = Color{0, 0, 0, 0.6f};
  // Only the picture is hidden. The BackGround component sits on the parent, which stays active
  // and can show the picture again.
  dimVisual->SetActive(false);
  shared->myPopup = dimVisual;

  GameObject* popups = Node("Popups", ui);
  popups->AddComponent<ui::Panel>()->depth = 50;
  shared->panel = popups;
  shared->noPanel = Node("NoPanel", popups);
  auto* manager = popups->AddComponent<PopupManager>();

  GameObject* success = Popup(popups, "BuySuccess");
  manager->buySuccessPopup = success;
  // Closing needs no handler here: toClose names the popup that the button itself belongs to.
  Button(success, "BtnOk", "", {0, -100, 0})->toClose = success;

  GameObject* failure = Popup(popups, "UnSuccess");
  manager->unSuccessPopup = failure;
  manager->unSuccessTxt = Text(failure, "Text", "");
  Button(failure, "BtnOk", "", {0, -100, 0})->toClose = failure;

  GameObject* offline = Popup(popups, "NoInternet");
  auto* noInternet = offline->AddComponent<NoInternetPopup>();
  noInternet->popup = offline;
  manager->noInternetPopup = noInternet;
  Text(offline, "Text", Texts::Get("no_internet"));
  // The captured pointer is not checked, which holds because the button is a child of the object
  // that carries the NoInternetPopup component.
  Button(offline, "BtnReconnect", "", {-130, -100, 0})->myClickEvent.Add(noInternet, [noInternet] {
    noInternet->Reconnect();
  });
  Button(offline, "BtnClose", "", {130, -100, 0})->myClickEvent.Add(noInternet, [noInternet] {
    noInternet->Hide();
  });

  // Made with Node rather than Popup, so it has no panel, dark background or hit area of its own.
  GameObject* connect = Node("Connect", popups, {}, false);
  manager->connectPopup = connect;

  GameObject* loading = Popup(popups, "PopupLoading");
  Text(loading, "Text", Texts::Get("loading"));
  selector->popupLoading = loading;

  // The greeting of a fresh install.
  GameObject* hello = Popup(popups, "Hello");
  auto* greeting = hello->AddComponent<HelloScreen>();
  Button(hello, "BtnClose", "", {0, -100, 0})->myClickEvent.Add(greeting, [greeting] {
    greeting->CloseHelloScreen();
  });

  // The daily-reward popup: the calendar opens it when it holds no popup of its own.
  DailyRewardPopup* daily = content::BuildDailyPopup(popups, "DailyRewards");
  prefs->dailyPopup = daily->gameObject();

  // The profile popup, opened by the top bar's profile widget, which it refreshes.
  content::BuildProfilePopup(popups, profileWidget);
}

}  // namespace

// Two builders serve four tile paths through their flag, and the target row has its own. Call this
// before BuildMenuScreen, which loads the four tiles, and before any map tile, which loads the
// row.
void RegisterMenuContent(Engine& engine) {
  engine.RegisterTemplate(kStageTile, [] { return BuildStageTile(false); });
  engine.RegisterTemplate(kBiomeTile, [] { return BuildStageTile(true); });
  engine.RegisterTemplate(kMapTile, [] { return BuildMapTile(false); });
  engine.RegisterTemplate(kZoneTile, [] { return BuildMapTile(true); });
  engine.RegisterTemplate(kTargetRow, [] { return BuildTargetRow()->gameObject(); });
}

// Creates everything under one UI root in dependency order: selector and preferences, pages,
// garage, online screens, popups, and finally the navigation. Moving a block up can leave it using
// a pointer that is not set yet.
void BuildMenuScreen() {
  GameObject* ui = Node("UI", nullptr);
  ui->AddComponent<ui::Root>();

  GameObject* locker = Node("Locker", ui);
  // Depth 100 puts the locker above the popups at 50, the top bar at 10 and the pages at 1 to 4.
  // Its picture has zero alpha, so it covers the screen without being seen.
  locker->AddComponent<ui::Panel>()->depth = 100;
  Picture(locker, 4000, 4000)->color = Color{0, 0, 0, 0};
  locker->AddComponent<ui::HitArea>();
  locker->AddComponent<UILocker>();

  GameObject* logic = Node("MenuLogic", ui);
  auto* selector = logic->AddComponent<ModeSelector>();
  auto* prefs = logic->AddComponent<MenuPreferences>();
  // The settings object is looked up, not created, so it must already exist when the menu is
  // built. The leading :: selects the global Settings class.
  prefs->settings = Engine::Get().FindObjectOfType<::Settings>(true);
  selector->starOn = "star_on";
  selector->starOff = "star_off";
  selector->stagePrefab = Engine::Get().LoadTemplate(kStageTile);
  selector->mapPrefab = Engine::Get().LoadTemplate(kMapTile);
  // The derby list uses the zone form of the map tile, while free ride uses the biome form of the
  // stage tile, so a change to either builder affects two modes.
  selector->derbyPrefab = Engine::Get().LoadTemplate(kZoneTile);
  selector->freemodePrefab = Engine::Get().LoadTemplate(kBiomeTile);

  // The main page.
  GameObject* main = Page(ui, "MainPage", 1, true);
  Text(main, "Title", ui::Bold("DENTMOOR"), {0, 250, 0});
  CustomButton* play = Button(main, "BtnPlay", "play", {0, 60, 0}, 300, 80);
  CustomButton* toGarage = Button(main, "BtnGarage", "garage", {0, -50, 0});
  // The offers carousel, the link buttons and the quests with free money stand on the main
  // page.
  content::BuildOffers(main);
  content::BuildLinks(main);
  content::BuildQuestsScreen(main);

  // The top bar: the coins and the profile button.
  GameObject* top = Node("TopPanel", ui, {0, 320, 0});
  // The bar is not a page: it hangs directly under the root and stays in place, above the page
  // panels, while pages are swapped.
  top->AddComponent<ui::Panel>()->depth = 10;
  auto* topPanel = top->AddComponent<TopPanel>();
  GameObject* coins = Node("Coins", top, {400, 0, 0});
  auto* counter = coins->AddComponent<CoinsCounter>();
  counter->coinsAmount = Text(coins, "Amount", "0");
  counter->premBadge = Node("Prem", coins, {}, false);
  topPanel->coins = counter;
  // The widget is kept because BuildPopups needs it later for the profile popup.
  ButtonProfile* profileWidget = content::BuildProfileButton(top, topPanel);

  // The mode page: career, derby, free ride, online, and the summary lines.
  GameObject* modes = Page(ui, "ModePage", 2);
  modes->AddComponent<UpdateModesStatsOnEnable>();
  selector->modesScreen = modes;
  CustomButton* career = Button(modes, "BtnCareer", "career", {-360, 60, 0});
  CustomButton* derby = Button(modes, "BtnDerby", "derby", {-120, 60, 0});
  CustomButton* freeride = Button(modes, "BtnFreeride", "free_ride", {120, 60, 0});
  CustomButton* online = Button(modes, "BtnOnline", "online", {360, 60, 0});
  selector->infoCareer = Text(modes, "InfoCareer", "", {-360, -10, 0});
  selector->infoDerby = Text(modes, "InfoDerby", "", {-120, -10, 0});
  selector->infoFreemode = Text(modes, "InfoFreemode", "", {120, -10, 0});
  selector->infoOnline = Text(modes, "InfoOnline", "", {360, -10, 0});
  selector->infoTricks = Text(modes, "InfoTricks", "", {0, -60, 0});
  CustomButton* modesBack = Button(modes, "BtnBack", "back", {0, -260, 0});

  // The career's stages, a stage's maps.
  GameObject* stagesPage = Page(ui, "Stages", 3);
  selector->stagesScreen = stagesPage;
  TileList(stagesPage, 4, selector->stagesScroll, selector->stagesGrid);
  CustomButton* stagesBack = Button(stagesPage, "BtnBack", "back", {0, -260, 0});

  GameObject* mapsPage = Page(ui, "Maps", 3);
  selector->mapsScreen = mapsPage;
  selector->stageTitle = Text(mapsPage, "Title", "", {0, 250, 0});
  TileList(mapsPage, 4, selector->mapsScroll, selector->mapsGrid);
  CustomButton* mapsBack = Button(mapsPage, "BtnBack", "back", {0, -260, 0});
  // Back to the mode choice, pressed for the player when the map list was not the career's.
  CustomButton* backToModes = Button(mapsPage, "BtnBackToModes", "", {0, 0, 0}, 1, 1);
  // Starts hidden and one unit in size, as it is not meant for the player's finger; the selector
  // keeps the reference.
  backToModes->gameObject()->SetActive(false);
  selector->btnBackToModeChoose = backToModes;

  // The derby: its variant, then its zones.
  GameObject* derbyModes = Page(ui, "DerbyModes", 3);
  selector->derbyModesScreen = derbyModes;
  CustomButton* classic = Button(derbyModes, "BtnClassic", "classic", {-150, 40, 0});
  CustomButton* deathmatch = Button(derbyModes, "BtnDeathmatch", "deathmatch", {150, 40, 0});
  CustomButton* derbyModesBack = Button(derbyModes, "BtnBack", "back", {0, -260, 0});

  GameObject* derbyMaps = Page(ui, "DerbyMaps", 3);
  selector->derbyMapsScreen = derbyMaps;
  selector->derbyTitle = Text(derbyMaps, "Title", "", {0, 250, 0});
  TileList(derbyMaps, 4, selector->derbyScroll, selector->derbyGrid);
  CustomButton* derbyMapsBack = Button(derbyMaps, "BtnBack", "back", {0, -260, 0});

  // Free ride: its biomes.
  GameObject* freePage = Page(ui, "FreemodeMaps", 3);
  selector->freemodeMapsScreen = freePage;
  TileList(freePage, 4, selector->freemodeScroll, selector->freemodeGrid);
  CustomButton* freeBack = Button(freePage, "BtnBack", "back", {0, -260, 0});

  // The garage, its screen hidden until a button opens it; its entry step picks the back and
  // drive buttons each time it opens.
  content::GarageScreen garageScreen = content::BuildGarage(ui);
  GameObject* garage = garageScreen.garageGui;
  garage->AddComponent<OpenGarage>();

  // The online page: the connection, the lobby, the friends and the room wizard. Joining or
  // creating a room confirms the car in the garage first, as a map does.
  LobbyScreenLinks links;
  // The links are filled in before BuildLobbyScreens receives them, so the lobby gets working
  // callbacks from the start.
  links.modesPopup = modes;
  Ref<GameObject> garageGui(garageScreen.garageGui);
  Ref<GarageManager> garageLogic(garageScreen.garage);
  links.openGarageToDrive = [garageGui, garageLogic](std::function<void()> drive) {
    // The callbacks hold Refs and test them, since the lobby may call after the garage is gone. In
    // that case the drive action is dropped and nothing opens.
    if (!garageGui || !garageLogic) return;
    // The garage is opened before the drive action is handed over, because its entry step chooses
    // the drive button on opening and the room's action has to follow that choice.
    garageGui->SetActive(true);
    garageLogic->SendListenerToDriveToGame(std::move(drive));
  };
  links.replayGarageEntrance = [garageGui] {
    // A missing garage and a garage without the tween both give null here, and the replay is then
    // skipped.
    if (auto* entrance = garageGui ? garageGui->GetComponent<TweenOnEnable>() : nullptr)
      entrance->PlayForward();
  };
  OnlineManager* onlineManager = BuildLobbyScreens(ui, links);
  selector->onlinePanel = onlineManager->onlinePanel;
  // The online wizard offers the free-ride map's zones, as the zone list does.
  Ref<ModeSelector> zonesFrom(selector);
  onlineManager->freeRideZones = [zonesFrom](const std::string& settingsPrefab) {
    std::vector<FreeRideZone> zones;
    // The selector may be gone or have no free-ride settings for this path; either way the wizard
    // gets an empty list.
    FreemodeSettings* fs = zonesFrom ? zonesFrom->FreemodeSettingsFrom(settingsPrefab) : nullptr;
    if (!fs) return zones;
    // A null biome still adds a zone with an empty name, so a zone's index matches its place in
    // bioms. The sprite list may be shorter: with three biomes and two sprites, the third zone
    // gets an empty sprite name.
    for (size_t b = 0; b < fs->bioms.size(); ++b)
      zones.push_back({fs->bioms[b] ? fs->bioms[b]->name : std::string(),
                       b < fs->biomSprites.size() ? fs->biomSprites[b] : std::string()});
    return zones;
  };

  BuildPopups(ui, prefs, selector, profileWidget);

  // Navigation.
  play->toOpen = modes;
  play->toClose = main;
  // Records which way the player left the main page: false through play, true through the garage
  // button.
  play->myClickEvent.Add(play, [] { MenuPreferences::SetIsStartFromGarage(false); });
  toGarage->toOpen = garage;
  toGarage->toClose = main;
  toGarage->myClickEvent.Add(toGarage, [] { MenuPreferences::SetIsStartFromGarage(true); });
  modesBack->toOpen = main;
  modesBack->toClose = modes;
  // The garage's own buttons close it; from the main page they lead back or on to the modes.
  garageScreen.btnBackToMain->toOpen = main;
  garageScreen.btnDriveToSelect->toOpen = modes;
  garageScreen.btnDriveToSelect->toClose = garage;

  career->toClose = modes;
  // Career sets no toOpen, unlike derby and free ride: OpenStages is left to bring up the stage
  // list. The plain selector pointer is shared with buttons under the same UI root.
  career->myClickEvent.Add(selector, [selector] { selector->OpenStages(); });
  stagesBack->toOpen = modes;
  stagesBack->toClose = stagesPage;
  stagesBack->myClickEvent.Add(selector, [selector] { selector->ResetMode(); });
  // Neither toOpen nor toClose is set, because the page behind the map list depends on how the
  // player got there. CloseMaps decides, and backToModes is one of its ways out.
  mapsBack->myClickEvent.Add(selector, [selector] { selector->CloseMaps(); });
  backToModes->toOpen = modes;

  derby->toOpen = derbyModes;
  derby->toClose = modes;
  // The button's links swap the pages, while the handler prepares the derby; the free-ride button
  // below is wired the same way.
  derby->myClickEvent.Add(selector, [selector] { selector->SetUpDerbies(); });
  // Both variants leave the page change to the selector, which also has to know which derby was
  // chosen before the zones are listed.
  classic->myClickEvent.Add(selector, [selector] { selector->ChooseDerbyClassic(); });
  deathmatch->myClickEvent.Add(selector, [selector] { selector->ChooseDerbyDeathMatch(); });
  derbyModesBack->toOpen = modes;
  derbyModesBack->toClose = derbyModes;
  derbyMapsBack->toOpen = derbyModes;
  derbyMapsBack->toClose = derbyMaps;

  freeride->toOpen = freePage;
  freeride->toClose = modes;
  freeride->myClickEvent.Add(selector, [selector] { selector->SetUpFreemode(); });
  freeBack->toOpen = modes;
  freeBack->toClose = freePage;

  Ref<OnlineManager> onlineRef(onlineManager);
  // The online button opens no page itself and only asks for a connection. The Ref makes a tap do
  // nothing if the manager has been destroyed.
  online->myClickEvent.Add(online, [onlineRef] {
    if (OnlineManager* o = onlineRef.get()) o->TryToConnect();
  });

  // Handed over last, when these buttons already have their targets and handlers.
  prefs->buttonDrive = play;
  prefs->buttonCareer = career;
  prefs->buttonDerby = derby;
  prefs->buttonOnline = online;
}
