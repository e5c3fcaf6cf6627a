// The online page's layout: where each of OnlineManager's panels, lists and buttons stands, and
// the templates of its room rows, friend rows and map tiles.
#include "content/lobby_content.h"

#include <map>
#include <memory>

#include "content/hud/match_ui_parts.h"
#include "content/screen_parts.h"
#include "frontend/widgets/CustomButton.h"
#include "frontend/widgets/Item.h"
#include "frontend/widgets/TweenOnEnable.h"
#include "online/FriendItem.h"
#include "online/MapItemOnline.h"
#include "online/ModeItemOnline.h"
#include "online/OnlineManager.h"
#include "online/RoomItem.h"
#include "platform/ui.h"
#include "state/GameData.h"

using namespace dm;

namespace {

using screen::Node;
using screen::Picture;
using screen::Text;

// The page's defaults for the shared HUD button builder. Where a button only swaps panels, the
// caller passes a null `fn` and sets toOpen or toClose on the returned button instead.
CustomButton* Button(GameObject* parent, const std::string& name, Vec3 pos,
                     std::function<void()> fn, float w = 160, float h = 60, int depth = 6) {
  return match_ui::Button(parent, name, pos, std::move(fn), w, h, depth);
}

// A hidden panel of the online page, drawn above the menu's own.
GameObject* Page(GameObject* parent, const std::string& name, int depth, bool entrance = true) {
  GameObject* go = Node(name, parent);
  go->AddComponent<ui::Panel>()->depth = depth;
  Picture(go, 900, 600, 1);
  if (entrance) {
    // The fade is handed to a TweenOnEnable on the same object. The playEntrance function set in
    // BuildLobbyScreens looks for that component, so a panel built with `entrance` false has no
    // entrance to play.
    auto* fade = go->AddComponent<ui::TweenAlpha>();
    fade->from = 0;
    fade->to = 1;
    auto* e = go->AddComponent<TweenOnEnable>();
    e->tweenAlphas.push_back(fade);
  }
  go->SetActive(false);
  return go;
}

// A vertical list that clips to its panel: the scroll view's object and its grid.
std::pair<ui::ScrollView*, ui::Grid*> List(GameObject* parent, const std::string& name, Vec3 pos,
                                           Vec2 size, float cellHeight, int depth) {
  GameObject* go = Node(name, parent, pos);
  auto* panel = go->AddComponent<ui::Panel>();
  panel->clipping = ui::Panel::Clipping::SoftClip;
  panel->clipSize = size;
  panel->depth = depth;
  auto* scroll = go->AddComponent<ui::ScrollView>();
  scroll->movement = ui::ScrollView::Movement::Vertical;
  // Puts the grid's origin half a cell below the top edge of the clip area, so the first cell
  // starts flush with it. For the room list, 360 high with cells of 80, that is 180 - 40 = 140
  // above the centre.
  GameObject* grid = Node("Grid", go, {0, size.y / 2 - cellHeight / 2, 0});
  auto* g = grid->AddComponent<ui::Grid>();
  g->arrangement = ui::Grid::Arrangement::Vertical;
  g->cellHeight = cellHeight;
  g->cellWidth = size.x;
  return {scroll, g};
}

// A counter step: minus, the count, plus.
void Counter(GameObject* panel, std::function<void()> minus, std::function<void()> plus,
             Ref<GameObject>& minusButton, Ref<GameObject>& plusButton, Ref<ui::Label>& count) {
  // The buttons and the label go out through the references, so the laps step and the player-count
  // step share this layout while each fills its own fields of the manager. The count reads 0 until
  // something else writes it.
  minusButton = Button(panel, "Minus", {-150, 0, 0}, std::move(minus), 80, 80)->gameObject();
  plusButton = Button(panel, "Plus", {150, 0, 0}, std::move(plus), 80, 80)->gameObject();
  count = Text(panel, "Count", "0");
}

// The buttons' captions, by the buttons' names.
void Caption(GameObject* root) {
  // Keyed by object name, so a button renamed in a builder loses its caption unless its entry here
  // is renamed too. Buttons on different pages may share a name, as with BtnBack, and then share
  // the caption.
  static const std::map<std::string, std::string> captions = {{"BtnCancel", "X"},
                                                              {"BtnExit", "<"},
                                                              {"BtnBack", "<"},
                                                              {"BtnClose", "X"},
                                                              {"BtnRandom", "RANDOM"},
                                                              {"BtnCreateExtra", "CREATE"},
                                                              {"BtnCreateNew", "CREATE"},
                                                              {"BtnFriends", "FRIENDS"},
                                                              {"BtnAdd", "ADD"},
                                                              {"BtnCopyMyId", "MY ID"},
                                                              {"ModeRace", "RACE"},
                                                              {"ModeDerby", "DERBY"},
                                                              {"ModeFree", "FREE RIDE"},
                                                              {"BtnClassic", "CLASSIC"},
                                                              {"BtnDeathmatch", "DEATHMATCH"},
                                                              {"BtnOk", "OK"},
                                                              {"Minus", "-"},
                                                              {"Plus", "+"},
                                                              {"BtnPlay", "PLAY"},
                                                              {"BtnJoin", "JOIN"},
                                                              {"BtnCopyId", "ID"},
                                                              {"BtnDelete", "DELETE"},
                                                              {"BtnKeep", "KEEP"},
                                                              {"BtnEdit", "..."}};
  // The `true` takes in inactive objects, which matters because the pages are hidden by the time
  // this runs. Each call adds a new label to every button it knows, so it should run once for a
  // given tree.
  for (CustomButton* b : root->GetComponentsInChildren<CustomButton>(true)) {
    auto it = captions.find(b->gameObject()->name);
    if (it != captions.end()) Text(b->gameObject(), "Caption", it->second);
  }
}

dm::TemplateRef RoomRowTemplate() {
  // Only the recipe is stored here. No row exists until the template is instantiated, so rows are
  // out of reach of the page's own Caption call and label their buttons themselves.
  return std::make_shared<Template>("UI/Lobby/RoomRow", [] {
    GameObject* go = dm::CreateObject("RoomRow");
    Picture(go, 700, 70, 7);
    auto* row = go->AddComponent<RoomItem>();
    // The list runs race, free ride, derby, whereas the wizard's mode tiles further down run race,
    // derby, free ride. An index into one is not an index into the other.
    row->modeSprites = {"Online/ModeRace", "Online/ModeFree", "Online/ModeDerby"};
    GameObject* icon = Node("Mode", go, {-300, 0, 0});
    row->icMode = Picture(icon, 50, 50, 8);
    row->roomName = Text(go, "Name", "", {-180, 0, 0});
    row->mapName = Text(go, "Map", "", {0, 0, 0});
    row->playerNum = Text(go, "Players", "", {150, 0, 0});
    Ref<RoomItem> self(row);
    row->btnPlay = Button(
                       go, "BtnPlay", {280, 0, 0},
                       [self] {
                         if (RoomItem* r = self.get()) r->JoinRoom();
                       },
                       100, 50, 9)
                       ->gameObject();
    // A grey plate on BtnPlay's spot and of its size, with no click action attached. Both are left
    // active here, as is the FULL mark; this function does not choose between them.
    row->btnOff = Node("BtnOff", go, {280, 0, 0});
    Picture(row->btnOff.get(), 100, 50, 9)->color = Color{0.3f, 0.3f, 0.3f, 1};
    row->fullGO = Node("Full", go, {220, 0, 0});
    Text(row->fullGO.get(), "Text", "FULL");
    Caption(go);
    return go;
  });
}

dm::TemplateRef FriendRowTemplate() {
  return std::make_shared<Template>("UI/Lobby/FriendRow", [] {
    GameObject* go = dm::CreateObject("FriendRow");
    Picture(go, 700, 70, 7);
    auto* row = go->AddComponent<Quorvel::FriendItem>();
    Ref<Quorvel::FriendItem> self(row);
    // The row has two sibling groups in the same space, Info and Delete. Info is the one shown at
    // first, and the BtnEdit and BtnKeep actions below swap them.
    GameObject* info = Node("Info", go);
    row->infoGroup = info;
    row->infoOnlineDot = Picture(Node("Dot", info, {-320, 0, 0}), 20, 20, 8);
    row->infoName = Text(info, "Name", "", {-200, 10, 0});
    row->infoId = Text(info, "Id", "", {-200, -15, 0});
    row->infoTxt = Text(info, "Status", "", {20, 0, 0});
    // Over the row's picture (the group itself draws nothing).
    for (ui::Label* l : {row->infoName.get(), row->infoId.get(), row->infoTxt.get()}) l->depth = 8;
    row->infoId->fontSize = 14;
    row->infoBtnConnect = Button(
                              info, "BtnJoin", {200, 0, 0},
                              [self] {
                                if (auto* r = self.get()) r->JoinRoom();
                              },
                              100, 50, 9)
                              ->gameObject();
    Button(
        info, "BtnCopyId", {280, 0, 0},
        [self] {
          if (auto* r = self.get()) r->CopyID();
        },
        50, 50, 9);
    GameObject* del = Node("Delete", go);
    row->deleteGroup = del;
    row->deleteName = Text(del, "Name", "", {-100, 0, 0});
    row->deleteName->depth = 8;
    Button(
        del, "BtnDelete", {200, 0, 0},
        [self] {
          if (auto* r = self.get()) r->DeleteFriend();
        },
        100, 50, 9);
    // The delete view stands in for the main one when the player asks for it.
    Button(
        info, "BtnEdit", {-260, 0, 0},
        [self] {
          auto* r = self.get();
          if (!r || !r->deleteGroup) return;
          // Each view carries the button that leaves it: BtnEdit goes away with the info group
          // here, and BtnKeep with the delete group. The two groups must be switched together, or
          // the row shows both views at once or neither.
          r->deleteGroup->SetActive(true);
          r->infoGroup->SetActive(false);
        },
        40, 40, 9);
    Button(
        del, "BtnKeep", {300, 0, 0},
        [self] {
          auto* r = self.get();
          if (!r || !r->deleteGroup) return;
          r->deleteGroup->SetActive(false);
          r->infoGroup->SetActive(true);
        },
        60, 50, 9);
    del->SetActive(false);
    Caption(go);
    return go;
  });
}

dm::TemplateRef MapTileTemplate() {
  return std::make_shared<Template>("UI/Lobby/MapTile", [] {
    GameObject* go = dm::CreateObject("MapTile");
    Picture(go, 200, 150, 7);
    go->AddComponent<ui::HitArea>();
    auto* tile = go->AddComponent<MapItemOnline>();
    tile->portrait = Picture(Node("Portrait", go, {0, 10, 0}), 180, 100, 8);
    tile->title = Text(go, "Title", "", {0, -55, 0});
    for (const char* mode : {"Race", "Free", "Derby"}) {
      GameObject* logo = Node(std::string("Logo") + mode, go, {0, 60, 0});
      // modesLogos and modesTitles grow together, so one index names the same mode in both: 0
      // race, 1 free ride, 2 derby. All three logos stand at one position and overlap if shown
      // together.
      tile->modesLogos.emplace_back(logo);
      ui::Label* name = Text(logo, "Title");
      name->depth = 9;  // over the tile's picture (the logo itself draws nothing)
      tile->modesTitles.emplace_back(name);
    }
    GameObject* lock = Node("Lock", go);
    auto* locker = lock->AddComponent<LevelLocker>();
    locker->lvlText = Text(lock, "Level");
    Ref<LevelLocker> lockRef(locker);
    tile->levelLocker = [lockRef](int level) {
      if (LevelLocker* l = lockRef.get()) l->UpdateLevelNeed(level);
    };
    // The player-count step is made ready with the map, so the laps chosen next stand.
    Ref<MapItemOnline> self(tile);
    auto* b = go->AddComponent<CustomButton>();
    b->_soundName = "UI_click";
    b->myClickEvent.Add([self] {
      MapItemOnline* t = self.get();
      if (!t) return;
      // ClickMe goes first, and the player-count step is prepared after it. The manager is looked
      // up through Instance, as the template is made without a link to the manager that uses it.
      t->ClickMe();
      if (OnlineManager* m = OnlineManager::Instance.get()) m->SetPlayerCountPanel();
    });
    return go;
  });
}

}  // namespace

OnlineManager* BuildLobbyScreens(GameObject* uiRoot, const LobbyScreenLinks& links) {
  GameObject* root = Node("Online", uiRoot);
  auto* m = root->AddComponent<OnlineManager>();
  m->modesPopup = links.modesPopup;
  m->commonPopup = links.commonPopup;
  m->openGarageToDrive = links.openGarageToDrive;
  m->replayGarageEntrance = links.replayGarageEntrance;
  m->playEntrance = [](GameObject* panel) {
    if (auto* e = panel ? panel->GetComponent<TweenOnEnable>() : nullptr) e->PlayForward();
  };
  Ref<OnlineManager> self(m);
  // Turns a method of the manager into a click action: call(&OnlineManager::ExitLobby) yields a
  // function that finds the manager through the Ref and runs ExitLobby on it, or does nothing if
  // the manager is gone. Both captures are copies, so the action stays valid after this builder
  // returns.
  auto call = [self](void (OnlineManager::*fn)()) {
    return [self, fn] {
      if (OnlineManager* o = self.get()) (o->*fn)();
    };
  };

  GameObject* page = Page(root, "Page", 20);
  m->onlinePanel = page;
  // The waiting indicator covers the page while connecting or joining; the cancel button stays
  // above it.
  GameObject* informer = Node("Informer", page);
  Picture(informer, 900, 600, 30);
  informer->AddComponent<ui::HitArea>();
  Text(informer, "Text", "CONNECTING...");
  informer->SetActive(false);
  m->informer = informer;
  Button(page, "BtnCancel", {400, 260, 0}, call(&OnlineManager::CancelConnect), 60, 60, 40);

  // The lobby.
  GameObject* lobby = Node("Lobby", page);
  m->lobbyPanel = lobby;
  // Rows are 70 high in cells of 80, which leaves a gap of 10 between them. The window of 360 has
  // room for four and a half cells.
  auto [roomScroll, roomGrid] = List(lobby, "Rooms", {0, 20, 0}, {700, 360}, 80, 22);
  m->lobbyScroll = roomScroll;
  m->lobbyGrid = roomGrid;
  m->lobbyRoomPrefab = RoomRowTemplate();
  m->noRoomsYet = Text(lobby, "NoRoomsYet", "NO ROOMS YET")->gameObject();
  m->btnRandom =
      Button(lobby, "BtnRandom", {-200, -230, 0}, call(&OnlineManager::JoinRandom))->gameObject();
  // Opens the first step and closes nothing. The lobby stays active beneath it, which is why the
  // mode step's back button only has to close its own panel.
  auto openWizard = [self] {
    OnlineManager* o = self.get();
    if (!o) return;
    if (o->chooseModePanel) o->chooseModePanel->SetActive(true);
  };
  // Both create buttons stand on the same spot and open the same wizard, so at most one should be
  // active. At the start that is BtnCreateNew, since BtnCreateExtra is hidden below along with
  // BtnRandom.
  m->btnCreateExtra = Button(lobby, "BtnCreateExtra", {0, -230, 0}, openWizard)->gameObject();
  m->btnCreateNew = Button(lobby, "BtnCreateNew", {0, -230, 0}, openWizard)->gameObject();
  Button(lobby, "BtnExit", {-400, 260, 0}, call(&OnlineManager::ExitLobby), 60, 60);
  // An empty list until the service says otherwise.
  m->btnRandom->SetActive(false);
  m->btnCreateExtra->SetActive(false);

  // The friends list.
  GameObject* friends = Page(page, "Friends", 25);
  m->friendListPanel = friends;
  CustomButton* openFriends = Button(lobby, "BtnFriends", {200, -230, 0}, nullptr);
  openFriends->toOpen = friends;
  auto [friendScroll, friendGrid] = List(friends, "List", {0, 40, 0}, {700, 320}, 80, 27);
  m->friendScroll = friendScroll;
  m->friendGrid = friendGrid;
  m->friendPrefab = FriendRowTemplate();
  m->noFriendsYet = Text(friends, "NoFriendsYet", "NO FRIENDS YET")->gameObject();
  m->totalFriendsTxt = Text(friends, "Total", "", {300, 260, 0});
  GameObject* input = Node("IdInput", friends, {-100, -200, 0});
  auto* field = input->AddComponent<ui::InputField>();
  field->width = 300;
  field->height = 50;
  field->depth = 28;
  // The limit is the network layer's own maximum for a user id, so the field and that layer agree
  // on the longest id.
  field->characterLimit = static_cast<int>(net::kMaxUserIdChars);
  field->color = Color{0.22f, 0.26f, 0.34f, 1};
  field->label = Text(input, "Text");
  input->AddComponent<ui::HitArea>();
  m->friendInputField = field;
  m->addFriendButton =
      Button(friends, "BtnAdd", {150, -200, 0}, call(&OnlineManager::AddFriend), 120, 50, 28)
          ->gameObject();
  Button(friends, "BtnCopyMyId", {150, -260, 0}, call(&OnlineManager::CopyToClipboard), 120, 50,
         28);
  Button(friends, "BtnClose", {400, 260, 0}, nullptr, 60, 60, 28)->toClose = friends;

  // The wizard: mode, derby variant, map, laps, player count; the bank beside them in a race.
  GameObject* modes = Page(page, "ChooseMode", 30);
  // Each step has a panel one depth above the step before it, from 30 to 34. A step opened while
  // an earlier one is still active is therefore drawn on top of it.
  m->chooseModePanel = modes;
  GameObject* derby = Page(page, "ChooseDerby", 31);
  m->chooseDerbyPanel = derby;
  GameObject* mapsPage = Page(page, "ChooseMap", 32);
  m->chooseMapPanel = mapsPage;
  GameObject* lapsPage = Page(page, "ChooseLaps", 33);
  m->chooseLapsPanel = lapsPage;
  GameObject* players = Page(page, "PlayerCount", 34);
  m->playerCountPanel = players;

  // `name` is the object's name and picks the caption from the table; `mode` is the string given
  // to SetGamemode and compared with "DERBY" below. The loop's bound of 3 must follow the length
  // of the list.
  struct ModeTile {
    const char* name;
    const char* mode;
  };
  const ModeTile tiles[] = {{"ModeRace", "RACE"}, {"ModeDerby", "DERBY"}, {"ModeFree", "FREE"}};
  for (int i = 0; i < 3; ++i) {
    std::string mode = tiles[i].mode;
    CustomButton* b = Button(
        modes, tiles[i].name, {-250.0f + 250 * i, 0, 0},
        [self, mode] {
          OnlineManager* o = self.get();
          if (!o) return;
          // The mode is set before the next step is opened, so that step starts with it known.
          // Race and free ride go straight to the maps; a derby first takes the extra step of
          // choosing its variant.
          o->SetGamemode(mode);
          if (o->chooseModePanel) o->chooseModePanel->SetActive(false);
          if (mode == "DERBY")
            o->OpenDerbyChoice();
          else if (o->chooseMapPanel)
            o->chooseMapPanel->SetActive(true);
        },
        200, 200, 32);
    b->gameObject()->AddComponent<ModeItemOnline>()->index = i;
  }
  Button(modes, "BtnBack", {-400, 260, 0}, nullptr, 60, 60, 32)->toClose = modes;

  Button(derby, "BtnClassic", {-150, 0, 0}, call(&OnlineManager::ChooseDerbyClassic), 240, 120, 33);
  Button(derby, "BtnDeathmatch", {150, 0, 0}, call(&OnlineManager::ChooseDerbyDeathMatch), 240, 120,
         33);
  // Choosing derby has closed the mode step, so going back has to open that one again as well as
  // close this one.
  CustomButton* derbyBack = Button(derby, "BtnBack", {-400, 260, 0}, nullptr, 60, 60, 33);
  derbyBack->toClose = derby;
  derbyBack->toOpen = modes;

  m->modeNameTxt = Text(mapsPage, "Title", "", {0, 260, 0});
  auto [mapScroll, mapGrid] = List(mapsPage, "Maps", {0, 0, 0}, {800, 420}, 170, 34);
  m->mapsScroll = mapScroll;
  m->mapsGrid = mapGrid;
  m->mapPrefab = MapTileTemplate();
  Button(mapsPage, "BtnBack", {-400, 260, 0}, call(&OnlineManager::BtnCloseMaps), 60, 60, 35);

  Counter(lapsPage, call(&OnlineManager::MinusLapsButtonClick),
          call(&OnlineManager::PlusLapsButtonClick), m->minusLapsButton, m->plusLapsButton,
          m->lapsCountText);
  Button(lapsPage, "BtnOk", {0, -200, 0}, call(&OnlineManager::ConfirmLaps), 160, 60, 35);
  CustomButton* lapsBack = Button(lapsPage, "BtnBack", {-400, 260, 0}, nullptr, 60, 60, 35);
  lapsBack->toClose = lapsPage;
  lapsBack->toOpen = mapsPage;

  Counter(players, call(&OnlineManager::MinusEnemyButtonClick),
          call(&OnlineManager::PlusEnemyButtonClick), m->minusEnemyButton, m->plusEnemyButton,
          m->enemiesCountText);
  Button(players, "BtnOk", {0, -200, 0}, call(&OnlineManager::ConfirmPlayers), 160, 60, 36);
  Button(
      players, "BtnBack", {-400, 260, 0},
      [self] {
        if (OnlineManager* o = self.get()) o->SetPlayersPopupActive(false);
      },
      60, 60, 36);

  // The bank hangs from the page, not from a step, and its depth of 37 lies above all the wizard's
  // panels, so it can stay in view while the steps change beneath it.
  GameObject* bank = Node("Bank", page, {300, 200, 0});
  bank->AddComponent<ui::Panel>()->depth = 37;
  m->bankAmountText = Text(bank, "Amount", "0");
  bank->SetActive(false);
  m->bankGO = bank;
  Text(bank, "Title", "PRIZE BANK", {0, 30, 0});
  Text(lapsPage, "Title", "LAPS", {0, 120, 0});
  Text(players, "Title", "PLAYERS", {0, 120, 0});
  // Runs after the last button is made, as it labels only what already exists. Rows and tiles come
  // from templates later and are not covered.
  Caption(root);
  return m;
}
