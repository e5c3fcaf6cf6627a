/*
 * Drives the menu's online pages as a chain of service callbacks: connecting leads to the master
 * server, then the lobby, then a room, and entering a room loads its scene. Room rows are kept in
 * step with the service's list updates, and friend rows are rebuilt from lookups that borrow room
 * details from those rows, so rooms have to be updated before friends. The wizard's steps leave
 * their choices in SessionData and in fields here, which are turned into room properties at the
 * end. Joining or creating either happens at once or waits as a stored action until the player
 * drives out of the garage.
 */
#include "online/OnlineManager.h"

#include <algorithm>
#include <cctype>

#include "online/FriendItem.h"
#include "online/MapItemOnline.h"
#include "online/RoomItem.h"
#include "platform/localization.h"
#include "state/GameData.h"
#include "state/GameHooks.h"
#include "state/LoadingScreen.h"
#include "state/SessionData.h"

using namespace dm;

Ref<OnlineManager> OnlineManager::Instance;

namespace {
// Runs on an engine reset through the registration below, since a static handle would otherwise
// outlive the engine it belonged to.
void ForgetManager() {
  OnlineManager::Instance.reset();
}
// A new engine starts without the last run's online controller.
[[maybe_unused]] const bool kResetRegistered = (RegisterEngineReset(&ForgetManager), true);

// An empty handle is ignored, so callers can switch panels that a scene has not wired up without
// testing each one.
void Show(const Ref<GameObject>& go, bool shown = true) {
  if (GameObject* g = go.get()) g->SetActive(shown);
}
void Hide(const Ref<GameObject>& go) {
  Show(go, false);
}
// True just when the object is active together with its parents; a panel switched on inside a
// hidden one counts as not shown.
bool Shown(const Ref<GameObject>& go) {
  return go && go->activeInHierarchy();
}

// The first stage's maps of an online mode (race 0, free ride 1, derby 2); null without one.
std::vector<ModeData>* OnlineMaps(int mode) {
  auto& online = GameData::ModesData().modesOnline;
  if (mode < 0 || mode >= static_cast<int>(online.size()) || online[mode].stages.empty())
    return nullptr;
  return &online[mode].stages[0].modesDatas;
}
// Both indices are range checked here, so callers pass the session's race number as it is and test
// only for null.
ModeData* OnlineMap(int mode, int race) {
  auto* maps = OnlineMaps(mode);
  if (!maps || race < 0 || race >= static_cast<int>(maps->size())) return nullptr;
  return &(*maps)[race];
}
int MultiModeIndex() {
  return static_cast<int>(SessionData::Instance()->multiMode);
}

// A row's object out of the grid at once (its destruction waits for the end of the frame).
void DropRow(Component* row) {
  if (!row) return;
  row->gameObject()->SetActive(false);
  Engine::Get().Destroy(row->gameObject());
}

// The user ids the game makes are 1 to 8 hexadecimal digits, written in upper case.
std::optional<std::string> AsUserId(std::string typed) {
  // The parameter is unsigned char because std::isspace is undefined for negative values, which a
  // plain char can hold for non-ASCII text.
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!typed.empty() && blank(typed.back())) typed.pop_back();
  size_t start = 0;
  while (start < typed.size() && blank(typed[start])) ++start;
  typed.erase(0, start);
  if (typed.empty() || typed.size() > net::kMaxUserIdChars) return std::nullopt;
  for (char& c : typed) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return typed;
}
}  // namespace

void OnlineManager::OnCreate() {
  Instance = this;
}

void OnlineManager::OnDestroy() {
  // Clears the handle only while it still points here; if a newer controller has already
  // registered itself, destroying this one must not wipe it out.
  if (Instance.get() == this) Instance.reset();
}

void OnlineManager::OnStart() {
  Hide(onlinePanel);
  Hide(lobbyPanel);
  Hide(chooseModePanel);
  Hide(chooseMapPanel);
  Hide(playerCountPanel);
}

// Polls two counts each frame. The service's player count triggers a fresh friend lookup only when
// it differs from the last one seen, which avoids a request per frame; the room's own count is
// just mirrored into playersOnServer.
void OnlineManager::OnUpdate() {
  if (Network::IsConnectedAndReady() && Network::InLobby()) {
    int count = Network::CountOfPlayers();
    if (count != _totalPlayers) {
      _totalPlayers = count;
      UpdateFriends();
    }
  }
  if (const net::Room* room = Network::CurrentRoom()) {
    if (room->playerCount() != playersOnServer) playersOnServer = room->playerCount();
  }
}

// --- Connection -----------------------------------------------------------------------------

void OnlineManager::TryToConnect() {
  if (GameData::CheckInternetAvailability()) {
    Connect();
    return;
  }
  // The mode popup comes again, so the player sees where the tap went.
  if (GameObject* p = modesPopup.get()) {
    p->SetActive(false);
    p->SetActive(true);
  }
  if (GameHooks::openNoInternetPopup) GameHooks::openNoInternetPopup();
}

// The nickname and user id are set before anything else reaches the network, so a new connection
// opens under the saved identity. From there the path splits: an open connection goes straight to
// the lobby page, and a closed one starts connecting behind the informer.
void OnlineManager::Connect() {
  Show(onlinePanel);
  Hide(lobbyPanel);
  Hide(chooseModePanel);
  Hide(chooseMapPanel);
  Hide(playerCountPanel);
  Hide(informer);
  Network::SetNickName(GameData::PlayerName());
  Network::SetUserId(GameData::UserID());
  if (Network::IsConnected()) {
    Show(lobbyPanel);
    Hide(modesPopup);
    Hide(commonPopup);
    // The mode screen's player count may have opened this connection without the lobby: the
    // identity above goes to it, and so do the player's properties and the lobby.
    UpdatePlayerInfo();
    // Joining is asked for only when the connection is ready and is in neither a lobby nor a room.
    // A connection still being set up gets its lobby from OnConnectedToMaster instead.
    if (Network::IsConnectedAndReady() && !Network::InLobby() && !Network::InRoom())
      Network::JoinLobby();
    return;
  }
  UpdatePlayerInfo();
  ConnectToServer();
}

void OnlineManager::ConnectToServer() {
  Show(informer);
  // A service address that cannot be used is no service at all.
  if (!Network::ConnectUsingSettings()) ShowNoService();
}

// Publishes the player's car and profile as network properties. The car values start at zero and
// are replaced only if the chosen car index is valid and saved data exists for it, so the keys are
// present either way. The garage actions call this again just before joining, so that a car
// changed there is the one published.
void OnlineManager::UpdatePlayerInfo() {
  net::Properties p{
      {"CarWheels", int32_t(0)}, {"SkinID", int32_t(0)}, {"Suspension", 0.0f}, {"Camber", 0.0f}};
  auto& cars = GameData::carInfos();
  int index = GameData::PlayerCar();
  if (index >= 0 && index < static_cast<int>(cars.size())) {
    if (const SavedValues::CarInfo* car = GameData::GetCar(cars[index].prefsName)) {
      p["CarWheels"] = int32_t(car->RimNum);
      p["SkinID"] = int32_t(car->SkinNum);
      p["Suspension"] = car->Suspension;
      p["Camber"] = car->Camber;
    }
  }
  p["KILLS"] = int32_t(0);
  p["LEVEL"] = int32_t(GameData::Level());
  p["AVATAR"] = int32_t(GameData::PlayerAva());
  p["X2"] = SessionData::Instance()->isPrem;
  Network::SetLocalPlayerProperties(p);
}

// Puts the menu's popups back and then drops the connection. The online panel is hidden before
// Disconnect, so OnDisconnected finds it hidden and opens no popup, whatever cause it is given.
void OnlineManager::CancelConnect() {
  Hide(onlinePanel);
  Show(commonPopup);
  Show(modesPopup);
  if (playEntrance && modesPopup) playEntrance(modesPopup.get());
  Hide(chooseModePanel);
  Hide(chooseMapPanel);
  Hide(playerCountPanel);
  Network::Disconnect();
}

// Returns to the mode popup with the no-internet message. Hiding onlinePanel also acts as a latch:
// a later OnDisconnected for the same failure sees the panel down and does not open the message a
// second time. Switching the popup off and on makes it activate afresh even if it was already up.
void OnlineManager::ShowNoService() {
  Hide(informer);
  Hide(lobbyPanel);
  Hide(onlinePanel);
  Show(commonPopup);
  if (GameObject* p = modesPopup.get()) {
    p->SetActive(false);
    p->SetActive(true);
  }
  if (GameHooks::openNoInternetPopup) GameHooks::openNoInternetPopup();
}

// Reaching the master server is only half of connecting; the lobby page opens later, in
// OnJoinedLobby.
void OnlineManager::OnConnectedToMaster() {
  Hide(informer);
  Network::JoinLobby();
}

void OnlineManager::OnDisconnected(net::DisconnectCause cause) {
  // The player's own leave says nothing. Otherwise, while the online page is up, losing the
  // service (or never reaching it) is the same to the player as having no internet.
  if (cause == net::DisconnectCause::ClientDisconnect) return;
  if (Shown(onlinePanel)) ShowNoService();
}

// --- Lobby and rooms ------------------------------------------------------------------------

void OnlineManager::OnJoinedLobby() {
  Show(lobbyPanel);
  if (ui::Grid* grid = lobbyGrid.get())
    for (Transform* child : std::vector<Transform*>(grid->transform()->children())) {
      child->gameObject()->SetActive(false);
      Engine::Get().Destroy(child->gameObject());
    }
  UIRoomButtons.clear();
  Hide(modesPopup);
  Hide(commonPopup);
}

void OnlineManager::OnLeftLobby() {
  Hide(lobbyPanel);
}

// Treats the update as changes and not as a full list: a removed room loses its row, a known one
// is refreshed in place, a new one gets a row, and rooms not mentioned keep theirs. Rows are
// matched by room name. Keeping a known room's row object matters because a pending garage action
// finds its room by that row.
void OnlineManager::OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) {
  auto find = [&](const std::string& name) {
    return std::find_if(UIRoomButtons.begin(), UIRoomButtons.end(),
                        [&](const Ref<RoomItem>& r) { return r && r->roomNameString == name; });
  };
  for (const net::RoomInfo& room : rooms) {
    if (room.removed) {
      auto it = find(room.name);
      if (it == UIRoomButtons.end()) continue;
      DropRow(it->get());
      UIRoomButtons.erase(it);
      continue;
    }
    if (!room.open || room.playerCount < 1) continue;
    auto it = find(room.name);
    RoomItem* row = it == UIRoomButtons.end() ? nullptr : it->get();
    if (!row) {
      if (!lobbyRoomPrefab || !lobbyGrid) continue;
      GameObject* go = Engine::Get().Instantiate(*lobbyRoomPrefab, lobbyGrid->transform());
      row = go ? go->GetComponent<RoomItem>() : nullptr;
      if (!row) {
        Log::Error("OnlineManager: the room row template has no RoomItem");
        // The instance already hangs in the grid, so a template without the component has to be
        // destroyed here or it would remain as a stray cell.
        if (go) Engine::Get().Destroy(go);
        continue;
      }
      if (lobbyScroll) row->SetWidth(lobbyScroll->panel());
      UIRoomButtons.emplace_back(row);
    }
    // Three players in a room for eight give the text "3/8" and isn't-full; eight of eight give
    // "8/8" and full. The map, mode and race come from the properties that RoomOptionsOfChoice
    // wrote when the room was made.
    row->Check(room.name, std::to_string(room.playerCount) + "/" + std::to_string(room.maxPlayers),
               room.playerCount == room.maxPlayers, room.visible, net::GetString(room.props, "Map"),
               net::GetString(room.props, "Mode"), net::GetInt(room.props, "Race"));
  }
  // Rooms that take nobody go to the end of the list (and stay there once moved).
  for (auto& r : UIRoomButtons)
    if (RoomItem* row = r.get();
        row && (row->isFull || !row->isVisible) && row->transform()->parent())
      row->transform()->SetSiblingIndex(row->transform()->parent()->childCount() - 1);
  if (ui::Grid* grid = lobbyGrid.get()) {
    grid->SetEnabled(true);
    grid->Reposition();
  }
  if (ui::ScrollView* scroll = lobbyScroll.get()) scroll->ResetPosition();
  // Two sets of buttons alternate: an empty list offers the hint and one create button, a filled
  // list offers random join and the extra create button.
  const bool none = UIRoomButtons.empty();
  Show(noRoomsYet, none);
  Show(btnCreateNew, none);
  Show(btnRandom, !none);
  Show(btnCreateExtra, !none);
  // Comes last because the friend rows copy their room's details out of UIRoomButtons, which has
  // only now been brought up to date.
  UpdateFriends();
}

void OnlineManager::JoinRandom() {
  if (UIRoomButtons.empty()) return;
  // The result is used directly as an index, so this depends on Range leaving out its upper bound;
  // with three rows it has to give 0, 1 or 2. The empty list is turned away above.
  int i = Random::Range(0, static_cast<int>(UIRoomButtons.size()));
  if (RoomItem* row = UIRoomButtons[i].get()) row->JoinRoom();
}

// Hands the action to the garage, which keeps it until the player drives. It may therefore run
// much later, when rows or this controller are gone, so actions must hold handles or copies and
// check them again.
void OnlineManager::ThroughGarage(std::function<void()> action) {
  Show(commonPopup);
  if (openGarageToDrive) {
    openGarageToDrive(std::move(action));
    return;
  }
  Log::Warning("OnlineManager: no garage in this scene; the room action runs at once");
  action();
}

// The map and mode are taken from the row at once, but the join itself depends on where the player
// came from: a session started from the garage joins directly, any other goes through the garage
// first.
void OnlineManager::JoinSelectedRoom(RoomItem* row) {
  if (!row) return;
  gameplaySceneName = row->roomMapName;
  gamemodeName = row->roomModeName;
  SetMultiMode(gamemodeName);
  SessionData* s = SessionData::Instance();
  if (s->isStartFromGarage) {
    Show(informer);
    Network::JoinRoom(row->ShownRoomName());
    return;
  }
  s->currentScreen = lobbyPanel;
  Ref<OnlineManager> self(this);
  Ref<RoomItem> chosen(row);
  // The name is copied now because the row may be dropped by a room list update while the player
  // is in the garage.
  std::string name = row->ShownRoomName();
  ThroughGarage([self, chosen, name] {
    OnlineManager* m = self.get();
    if (!m) return;
    // The room may have filled up, been hidden or vanished in the meantime. In that case nothing
    // is sent: the garage entrance is replayed and a failure popup shown, so the player is still
    // in the garage.
    if (m->isRoomStillExists(chosen.get())) {
      Show(m->informer);
      m->UpdatePlayerInfo();
      Network::JoinRoom(name);
      return;
    }
    if (m->replayGarageEntrance) m->replayGarageEntrance();
    if (GameHooks::openFailurePopup) GameHooks::openFailurePopup("no_connection");
  });
}

// Works like the overload for room rows, but records the friend list as the screen being left. The
// scene name set here is provisional, since OnJoinedRoom replaces it with the room's "Map"
// property when there is one.
void OnlineManager::JoinSelectedRoom(Quorvel::FriendItem* row) {
  if (!row) return;
  gameplaySceneName = row->roomNameString;
  gamemodeName = row->roomModeName;
  SetMultiMode(gamemodeName);
  SessionData* s = SessionData::Instance();
  if (s->isStartFromGarage) {
    Show(informer);
    Network::JoinRoom(row->roomName);
    return;
  }
  s->currentScreen = friendListPanel;
  Ref<OnlineManager> self(this);
  // The friends' rows are made again on every lobby update, so the friend is looked up again
  // when the player drives: by user id and room, not by the row tapped.
  std::string userId = row->friendInfo.userId, room = row->roomName;
  ThroughGarage([self, userId, room] {
    OnlineManager* m = self.get();
    if (!m) return;
    Quorvel::FriendItem* now = nullptr;
    // The room has to match as well as the user id: a friend who has moved to another room since
    // the tap counts as not found, so the player is not sent to a room the friend has left.
    for (auto& r : m->UIFriendList)
      if (r && r->friendInfo.userId == userId && r->roomName == room) now = r.get();
    if (now && m->isRoomStillExists(now)) {
      Show(m->informer);
      m->UpdatePlayerInfo();
      Network::JoinRoom(room);
      return;
    }
    if (m->replayGarageEntrance) m->replayGarageEntrance();
    if (GameHooks::openFailurePopup) GameHooks::openFailurePopup("no_connection");
  });
}

// Compares the pointer with the listed rows and reads the row's state only if it is among them. A
// full or invisible room counts as gone, since it cannot be joined.
bool OnlineManager::isRoomStillExists(RoomItem* row) const {
  if (!row) return false;
  bool listed = std::any_of(UIRoomButtons.begin(), UIRoomButtons.end(),
                            [&](const Ref<RoomItem>& r) { return r.get() == row; });
  return listed && !row->isFull && row->isVisible;
}

bool OnlineManager::isRoomStillExists(Quorvel::FriendItem* row) const {
  if (!row) return false;
  bool listed = std::any_of(UIFriendList.begin(), UIFriendList.end(),
                            [&](const Ref<Quorvel::FriendItem>& r) { return r.get() == row; });
  return listed && !row->isFull && row->isVisible;
}

void OnlineManager::OnCreatedRoom() {}

// Runs for rooms joined and rooms created alike. An empty "Map" or "Mode" property leaves the
// earlier choice in place, and SetMultiMode is repeated only if the mode really differs.
void OnlineManager::OnJoinedRoom() {
  Hide(lobbyPanel);
  // A room drawn with a name that was already taken is that other room: its own map and mode
  // are what every player in it loads.
  if (const net::Room* room = Network::CurrentRoom()) {
    std::string map = net::GetString(room->props, "Map");
    std::string mode = net::GetString(room->props, "Mode");
    if (!map.empty()) gameplaySceneName = map;
    if (!mode.empty() && mode != gamemodeName) {
      gamemodeName = mode;
      SetMultiMode(mode);
    }
  }
  LoadLevel();
}

// Looks the name up once: "DerbyHummers" gives "DerbyIndustrial", and a name without an alias
// comes back unchanged. None of the targets is itself a key, so applying this to its own result
// changes nothing; a new entry should keep it so, because LoadLevel stores the result back in
// gameplaySceneName.
std::string OnlineManager::SceneOfMap(const std::string& map) {
  static const std::map<std::string, std::string> aliases = {
      {"DerbyIndustrial2", "DerbyIndustrial"}, {"DerbyBombsAway", "DerbyIndustrial"},
      {"DerbyHummers", "DerbyIndustrial"},     {"DerbyStadium2", "DerbyStadium"},
      {"DerbyDockyard", "DerbyDockyard2"},     {"DerbyDockyard3", "DerbyDockyard2"}};
  auto it = aliases.find(map);
  return it == aliases.end() ? map : it->second;
}

void OnlineManager::LoadLevel() {
  Hide(informer);
  if (LoadingScreen* screen = LoadingScreen::Instance()) screen->ShowLoadingScreen();
  // Set before the load is requested, so the session is already marked as multiplayer when the new
  // scene starts.
  SessionData::Instance()->MultiplayerMode = true;
  gameplaySceneName = SceneOfMap(gameplaySceneName);
  if (!Network::LoadLevel(gameplaySceneName))
    Log::Error("OnlineManager: the room's scene '" + gameplaySceneName + "' cannot be loaded");
}

void OnlineManager::ExitRoom() {
  Network::LeaveRoom();
  Network::Disconnect();
}

void OnlineManager::OnLeftRoom() {
  Show(lobbyPanel);
}

// Ends as CancelConnect does, with the online panel hidden before the disconnect, but without
// playing the popup's entrance.
void OnlineManager::ExitLobby() {
  Hide(onlinePanel);
  Show(commonPopup);
  Show(modesPopup);
  Hide(chooseModePanel);
  Hide(chooseMapPanel);
  Hide(playerCountPanel);
  Network::Disconnect();
}

void OnlineManager::HideLobby() {
  Hide(onlinePanel);
  Hide(modesPopup);
  Hide(commonPopup);
}

// --- The room wizard ------------------------------------------------------------------------

void OnlineManager::SetGamemode(const std::string& mode) {
  gamemodeName = mode;
  SetMultiMode(mode);
  FillMaps();
}

// Translates the mode's text name into the session's enum and the wizard's captions: "RACE" gives
// Race and the "track" word for tile titles. An unknown name, such as the initial "CLASSIC", is
// logged and leaves the session mode and captions as they were.
void OnlineManager::SetMultiMode(const std::string& mode) {
  using MM = SessionData::MultiMode;
  MM multi;
  std::string level, title;
  if (mode == "FREE") {
    multi = MM::Freeride, level = "zone", title = "select_biom";
  } else if (mode == "RACE") {
    multi = MM::Race, level = "track", title = "online_tracks";
  } else if (mode == "DERBY") {
    multi = MM::Derby, level = "zone", title = "derby_zones";
  } else {
    Log::Error("wtf online mode");
    return;
  }
  SessionData::Instance()->multiMode = multi;
  levelTitle = Texts::Get(level);
  if (modeNameTxt) modeNameTxt->text = Texts::Get(title);
}

// Race and derby get one tile per catalogue map, while free ride gets one per zone of its first
// map. Tiles are a pool that grows as needed and is reused between modes: with six tiles made and
// four maps to show, the last two are switched off.
void OnlineManager::FillMaps() {
  const int mode = MultiModeIndex();
  std::vector<ModeData>* catalogue = OnlineMaps(mode);
  const bool free = static_cast<SessionData::MultiMode>(mode) == SessionData::MultiMode::Freeride;
  std::vector<FreeRideZone> zones;
  int n = catalogue ? static_cast<int>(catalogue->size()) : 0;
  if (free) {
    if (catalogue && !catalogue->empty() && freeRideZones)
      zones = freeRideZones(catalogue->front().settingsPrefab);
    else
      Log::Error("OnlineManager: the free-ride map's zones are not known here");
    n = static_cast<int>(zones.size());
  }
  while (static_cast<int>(maps.size()) < n && mapPrefab && mapsGrid) {
    GameObject* go = Engine::Get().Instantiate(*mapPrefab, mapsGrid->transform());
    MapItemOnline* tile = go ? go->GetComponent<MapItemOnline>() : nullptr;
    if (!tile) {
      Log::Error("OnlineManager: the map tile template has no MapItemOnline");
      if (go) Engine::Get().Destroy(go);
      // Has to leave the loop, because maps did not grow and the same template would fail again
      // without end.
      break;
    }
    maps.emplace_back(tile);
  }
  for (int i = 0; i < static_cast<int>(maps.size()); ++i) {
    MapItemOnline* tile = maps[i].get();
    if (!tile) continue;
    if (i >= n) {
      tile->gameObject()->SetActive(false);
      continue;
    }
    tile->gameObject()->SetActive(true);
    // The zero-based index identifies the map or zone, while the visible title counts from one:
    // index 2 in a race reads as levelTitle followed by 3.
    tile->race = i;
    tile->mode = mode;
    tile->InitTweens();
    if (tile->title) tile->title->text = levelTitle + " " + std::to_string(i + 1);
    if (free) {
      tile->raceName = Texts::Get(zones[i].name);
      if (tile->portrait && !zones[i].sprite.empty()) tile->portrait->spriteName = zones[i].sprite;
    } else {
      const ModeData& map = (*catalogue)[i];
      tile->raceName = Texts::Get(map.wordID);
      if (tile->portrait) tile->portrait->spriteName = map.icon;
    }
    tile->UpdateLogo();
    // Free-ride zones have no level of their own in the catalogue, so they pass 1; the other modes
    // pass the map's levelNeed.
    if (tile->levelLocker) tile->levelLocker(free ? 1 : (*catalogue)[i].levelNeed);
  }
  OpenMaps();
}

void OnlineManager::OpenDerbyChoice() {
  Show(chooseDerbyPanel);
  Hide(chooseMapPanel);
}

// The choice is kept in the session, from where RoomOptionsOfChoice puts it into the room's
// "DerbyMode" property.
void OnlineManager::ChooseDerbyClassic() {
  SessionData* s = SessionData::Instance();
  s->currentScreen = chooseDerbyPanel;
  Hide(chooseDerbyPanel);
  s->derbyMode = SessionData::DerbyMode::Classic;
  Show(chooseMapPanel);
}

void OnlineManager::ChooseDerbyDeathMatch() {
  SessionData* s = SessionData::Instance();
  s->currentScreen = chooseDerbyPanel;
  Hide(chooseDerbyPanel);
  s->derbyMode = SessionData::DerbyMode::Deathmatch;
  Show(chooseMapPanel);
}

void OnlineManager::BtnCloseMaps() {
  Hide(chooseMapPanel);
  if (SessionData::Instance()->multiMode == SessionData::MultiMode::Derby) {
    Show(chooseDerbyPanel);
    Hide(chooseDerbyPanel);
  }
  Show(chooseModePanel);
}

// Called once the tiles have been filled and switched on or off, so the layout and scroll position
// match the current set.
void OnlineManager::OpenMaps() {
  if (ui::Grid* g = mapsGrid.get()) g->Reposition();
  if (ui::ScrollView* s = mapsScroll.get()) s->ResetPosition();
}

// Laps start from the chosen map's own number, or 0 if the catalogue has no such map. Both step
// buttons come back because an earlier visit may have hidden one at its limit.
void OnlineManager::SetLapCountPanel() {
  Show(chooseLapsPanel);
  Hide(chooseMapPanel);
  const ModeData* map = OnlineMap(MultiModeIndex(), SessionData::Instance()->currentRace);
  laps = map ? map->laps : 0;
  Show(minusLapsButton);
  Show(plusLapsButton);
  if (lapsCountText) lapsCountText->text = ui::format::Number(laps, "0");
  SetBankAmount();
}

// Stops at 1: going from 2 to 1 hides the minus button, and a further click is clamped back to 1.
// The plus button always returns, as a step down leaves room to go up.
void OnlineManager::MinusLapsButtonClick() {
  --laps;
  if (laps <= 1) {
    laps = 1;
    Hide(minusLapsButton);
  }
  Show(plusLapsButton);
  if (lapsCountText) lapsCountText->text = ui::format::Number(laps, "0");
  SetBankAmount();
}

// Stops at 8: a click at 7 gives 8 and hides the plus button, and a further click would be clamped
// to 8 again.
void OnlineManager::PlusLapsButtonClick() {
  ++laps;
  if (laps > 7) {
    laps = 8;
    Hide(plusLapsButton);
  }
  Show(minusLapsButton);
  if (lapsCountText) lapsCountText->text = ui::format::Number(laps, "0");
  SetBankAmount();
}

void OnlineManager::ConfirmLaps() {
  SessionData::Instance()->currentScreen = chooseLapsPanel;
  Hide(chooseLapsPanel);
  Show(playerCountPanel);
}

void OnlineManager::SetPlayerCountPanel() {
  playersInRoomCount = 4;
  const bool free = SessionData::Instance()->multiMode == SessionData::MultiMode::Freeride;
  // Free ride looks up map 0 because its tiles are zones of a single map, so currentRace is no map
  // index there.
  const ModeData* map =
      OnlineMap(MultiModeIndex(), free ? 0 : SessionData::Instance()->currentRace);
  laps = map ? map->laps : 0;
  Show(minusEnemyButton);
  Show(plusEnemyButton);
  if (enemiesCountText) enemiesCountText->text = ui::format::Number(playersInRoomCount, "0");
  SetBankAmount();
}

// The lower limit is 2 because the number becomes the room's maxPlayers and so includes the local
// player; 2 leaves one opponent.
void OnlineManager::MinusEnemyButtonClick() {
  --playersInRoomCount;
  if (playersInRoomCount <= 2) {
    playersInRoomCount = 2;
    Hide(minusEnemyButton);
  }
  Show(plusEnemyButton);
  if (enemiesCountText) enemiesCountText->text = ui::format::Number(playersInRoomCount, "0");
  SetBankAmount();
}

void OnlineManager::PlusEnemyButtonClick() {
  // The cap depends on the mode's text name, with derby having its own limit and race sharing the
  // free-mode one.
  const int cap = gamemodeName == "DERBY" ? GameConstants::MaxPlayersInDerby
                                          : GameConstants::MaxPlayersInFreemode;
  ++playersInRoomCount;
  if (playersInRoomCount >= cap) {
    playersInRoomCount = cap;
    Hide(plusEnemyButton);
  }
  Show(minusEnemyButton);
  if (enemiesCountText) enemiesCountText->text = ui::format::Number(playersInRoomCount, "0");
  SetBankAmount();
}

// Four players and three laps give 4 * 3 * 100 = 1200. Nothing recalculates this by itself, so
// whatever changes either number has to call it afterwards; the result also goes into the room's
// "Bank" property.
void OnlineManager::SetBankAmount() {
  bankAmount = playersInRoomCount * laps * 100;
  if (bankAmountText) bankAmountText->text = std::to_string(bankAmount);
}

// True shows the bank only in a race; false hides it in every mode. While the online page is up
// the call also hides commonPopup, whichever flag is given.
void OnlineManager::SetBankGOActive(bool flag) {
  Show(bankGO, flag && SessionData::Instance()->multiMode == SessionData::MultiMode::Race);
  if (Shown(onlinePanel)) Hide(commonPopup);
}

// Closing leads one step back in the wizard: to the laps panel in a race, and to the maps in the
// other modes, which have no laps step here.
void OnlineManager::SetPlayersPopupActive(bool flag) {
  Show(playerCountPanel, flag);
  if (flag) return;
  if (SessionData::Instance()->multiMode == SessionData::MultiMode::Race)
    Show(chooseLapsPanel);
  else
    Show(chooseMapPanel);
}

void OnlineManager::ConfirmPlayers() {
  SessionData* s = SessionData::Instance();
  s->currentScreen = playerCountPanel;
  Hide(playerCountPanel);
  Show(commonPopup);
  const bool free = s->multiMode == SessionData::MultiMode::Freeride;
  const ModeData* map = OnlineMap(MultiModeIndex(), free ? 0 : s->currentRace);
  if (!map) {
    Log::Error("OnlineManager: the online catalogue has no map " + std::to_string(s->currentRace) +
               " for this mode; no room is made");
    return;
  }
  // The catalogue position and mapIndex are different numbers: the first finds the ModeData, the
  // second points into the scene catalogue that CreateRoom reads.
  CreateRoom(map->mapIndex);
}

// Reads fields as they stand, so gameplaySceneName, laps and bankAmount must be final before the
// call. "Map", "Mode" and "Race" are read back by name for the lobby rows, so a renamed key has to
// change in both places.
net::RoomOptions OnlineManager::RoomOptionsOfChoice() const {
  SessionData* s = SessionData::Instance();
  net::RoomOptions o;
  o.maxPlayers = static_cast<uint8_t>(playersInRoomCount);
  o.visible = true;
  o.open = true;
  o.props = {
      {"Map", gameplaySceneName},        {"Mode", gamemodeName},
      {"Race", int32_t(s->currentRace)}, {"DerbyMode", int32_t(static_cast<int>(s->derbyMode))},
      {"Laps", int32_t(laps)},           {"Bank", int32_t(bankAmount)}};
  return o;
}

std::string OnlineManager::RandomRoomName() {
  return "Room" + std::to_string(Random::Range(0, 10000));
}

// Needs an index into the scene catalogue; one out of range is logged and makes no room. The scene
// name has to be set before the options are built, since they carry it as "Map".
void OnlineManager::CreateRoom(int mapIndex) {
  SetMultiMode(gamemodeName);
  const auto& scenes = GameData::SceneData().scenesInfos;
  if (mapIndex < 0 || mapIndex >= static_cast<int>(scenes.size())) {
    Log::Error("OnlineManager: the scene catalogue has no map " + std::to_string(mapIndex) +
               "; no room is made");
    return;
  }
  gameplaySceneName = scenes[mapIndex].name;
  net::RoomOptions options = RoomOptionsOfChoice();
  if (SessionData::Instance()->isStartFromGarage) {
    Show(informer);
    Network::JoinOrCreateRoom(RandomRoomName(), options);
    return;
  }
  // Must come before ThroughGarage: it can hide commonPopup, which ThroughGarage then shows again
  // for the garage.
  SetBankGOActive(false);
  Ref<OnlineManager> self(this);
  // The options are captured by value, so the room is made from the choices confirmed here even if
  // the wizard's fields change before the player drives. The room name is drawn only when the
  // action runs.
  ThroughGarage([self, options] {
    OnlineManager* m = self.get();
    if (!m) return;
    Show(m->informer);
    m->UpdatePlayerInfo();
    Network::JoinOrCreateRoom(RandomRoomName(), options);
  });
}

// --- Friends --------------------------------------------------------------------------------

void OnlineManager::ClearFriendRows() {
  for (auto& r : UIFriendList) DropRow(r.get());
  UIFriendList.clear();
}

// Rebuilds the id-to-name map from the saved entries and asks the service about the ids. Rows are
// cleared now and return only with the answer in OnFriendListUpdate, which also decides on the
// empty hint; with no ids there is no answer to wait for, so the hint is shown here.
void OnlineManager::UpdateFriends() {
  std::vector<std::string> stored = GameData::FriendList();
  _friendList.clear();
  std::vector<std::string> ids;
  for (const std::string& entry : stored) {
    auto comma = entry.find(',');
    // "1A2F,Buddy" splits into the id "1A2F" and the name "Buddy". Without a comma, find gives
    // npos, so substr takes the whole entry as the id and the name is empty.
    std::string id = entry.substr(0, comma);
    std::string name = comma == std::string::npos ? "" : entry.substr(comma + 1);
    // emplace refuses an id already present, so a duplicate entry keeps the first name and is
    // looked up once.
    if (_friendList.emplace(id, name).second) ids.push_back(id);
  }
  ClearFriendRows();
  if (!ids.empty())
    Network::FindFriends(ids);
  else
    Show(noFriendsYet);
  Show(addFriendButton, static_cast<int>(stored.size()) < GameConstants::MaxFriends);
  if (totalFriendsTxt)
    totalFriendsTxt->text =
        "(" + std::to_string(stored.size()) + "/" + std::to_string(GameConstants::MaxFriends) + ")";
}

void OnlineManager::OnFriendListUpdate(const std::vector<net::FriendInfo>& friends) {
  // One answer makes the whole list: an answer to an earlier lookup that arrives as well does
  // not add a second row for anyone.
  ClearFriendRows();
  for (const net::FriendInfo& f : friends) {
    auto stored = _friendList.find(f.userId);
    // An id deleted while its lookup was under way gets no row.
    if (stored == _friendList.end()) continue;
    if (!friendPrefab || !friendGrid) break;
    GameObject* go = Engine::Get().Instantiate(*friendPrefab, friendGrid->transform());
    auto* row = go ? go->GetComponent<Quorvel::FriendItem>() : nullptr;
    if (!row) {
      Log::Error("OnlineManager: the friend row template has no FriendItem");
      if (go) Engine::Get().Destroy(go);
      // The template is the same for each friend, so the rest would fail too; the loop ends
      // instead of logging once per friend.
      break;
    }
    if (friendScroll) row->SetWidth(friendScroll->panel());
    UIFriendList.emplace_back(row);
    // A friend's room is described through the lobby row of the same name. If the friend is in no
    // room, or in one the lobby does not list, the row gets "NULL" texts and is marked not
    // visible.
    RoomItem* room = nullptr;
    for (auto& r : UIRoomButtons)
      if (r && f.inRoom && r->roomNameString == f.room) {
        room = r.get();
        break;
      }
    if (room) {
      row->Check(f, stored->second, room->roomNameString,
                 room->playerNum ? room->playerNum->text : "", room->isFull, room->roomMapName,
                 room->roomModeName, room->isVisible);
    } else {
      row->Check(f, stored->second, "NULL", "NULL", false, "NULL", "NULL", false);
    }
  }
  if (ui::Grid* g = friendGrid.get()) g->Reposition();
  if (ui::ScrollView* s = friendScroll.get()) s->ResetPosition();
  Show(noFriendsYet, UIFriendList.empty());
}

// Empty input does nothing. A valid id is stored in its normalised form, and the fields are then
// cleared and the list refreshed whether or not storing worked; a failure is only logged, with a
// full list told apart from other causes.
void OnlineManager::AddFriend() {
  ui::InputField* input = friendInputField.get();
  if (!input || input->value().empty()) return;
  std::optional<std::string> id = AsUserId(input->value());
  if (!id) {
    // What was typed stays in the field to be put right.
    Log::Warning("OnlineManager: '" + input->value() + "' is not a player's id");
    if (GameHooks::openFailurePopup) GameHooks::openFailurePopup("wrong_user_id");
    return;
  }
  if (!GameData::AddFriend(*id, *id)) {
    if (static_cast<int>(GameData::FriendList().size()) >= GameConstants::MaxFriends)
      Log::Info("Friendlist is FULL");
    else
      Log::Warning("OnlineManager: the friend '" + *id + "' could not be stored");
  }
  input->SetValue("");
  if (ui::InputField* name = friendNameInputField.get()) name->SetValue("");
  UpdateFriends();
}

// Takes the id from the network layer, which Connect fills from the saved user id, and not from
// GameData directly.
void OnlineManager::CopyToClipboard() {
  Clipboard::Set(Network::UserId());
}
